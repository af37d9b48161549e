// Headless input: the journal's events applied frame by frame, and the
// frame limit that ends a run as a confirmed quit.
#include <cstring>
#include <sstream>

#include "headless_state.h"
#include "testing/plat_headless_leftovers.h"
#include "testing/plat_thread_testing.h"
#include "plat_window.h"

namespace headless {

State& state() {
    static State& s = *new State;  // left to the process end: threads of a run may outlive main
    return s;
}

namespace {

// Applies one journal event to the input state; true when it asks to quit.
bool apply_event(State& s, const HeadlessEvent& e) {
    using K = HeadlessEvent::Kind;
    switch (e.kind) {
        case K::key_down: s.input.keys[e.key & 0xFF] = 0x80; break;
        case K::key_up: s.input.keys[e.key & 0xFF] = 0; break;
        case K::mouse_move: s.input.mouse.x = e.x; s.input.mouse.y = e.y; break;
        case K::mouse_down:
        case K::mouse_up: {
            bool down = e.kind == K::mouse_down;
            if (e.key == 1) s.input.mouse.right = down;
            else if (e.key == 2) s.input.mouse.middle = down;
            else s.input.mouse.left = down;
            break;
        }
        case K::wheel: s.input.wheel += e.x; break;
        case K::answer: s.answers.push_back(e.answer); break;
        case K::quit: return true;
        case K::pad_axis: (e.key == 0 ? s.input.pad.x : s.input.pad.y) = e.x; break;
        case K::pad_down:
        case K::pad_up: s.input.pad.buttons[e.key & 31] = e.kind == K::pad_down ? 0x80 : 0; break;
        case K::window: s.window_events.push_back(WindowEvent{static_cast<u32>(e.key), static_cast<std::uintptr_t>(e.x)}); break;
    }
    return false;
}

}  // namespace
}  // namespace headless

using headless::state;

void headless_configure(const HeadlessConfig& config) {
    auto& s = state();
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        s.config = config;
        s.next_event = 0;
        s.input = headless::InputState{};
        s.answers.clear();
        s.boxes.clear();
        s.window_events.clear();
        s.window = HeadlessWindowInfo{};
        s.window.screen_saver_active = config.screen_saver_active;
        s.frame.assign(640 * 480, 0xFF000000u);
        s.pad_open = false;
        s.frames.store(0);
        s.close_posted.store(false);
        // Frame 0 is before the first frame: answers for start-up's message boxes, keys already down.
        auto& events = s.config.events;
        while (s.next_event < events.size() && events[s.next_event].frame == 0)
            headless::apply_event(s, events[s.next_event++]);
    }
    headless::reset_window();
    headless::sound_reset();
    plat_reset_thread_state();
}

u32 headless_frame_count() { return state().frames.load(); }

u32 headless_frame_limit() {
    auto& s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    return s.config.frame_limit;
}

std::vector<HeadlessMessageBox> headless_message_boxes() {
    auto& s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    return s.boxes;
}

namespace {
// Called with the state's lock held.
bool past_frame_limit(const headless::State& s, u32 frame) { return s.config.frame_limit != 0 && frame > s.config.frame_limit; }
}  // namespace

void headless_begin_frame() {
    auto& s = state();
    u32 frame = s.frames.fetch_add(1) + 1;
    headless::dump_frame_still_shown(frame - 1);
    bool quit = false;
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        if (past_frame_limit(s, frame)) {
            quit = true;
        } else {
            auto& events = s.config.events;
            while (s.next_event < events.size() && events[s.next_event].frame <= frame)
                quit = headless::apply_event(s, events[s.next_event++]) || quit;
        }
    }
    // A greyed Close item refuses a close: the scripted quit waits for it to
    // come back rather than being lost (the frame limit then ends the run
    // once the closing slideshow is over).
    if (quit && plat_window_close_enabled()) headless::request_close_and_wait();
}

// A stretch of frameless work counts towards the frame limit only: no journal
// event is applied and nothing is drawn. At the limit the run quits as it does
// from a frame step; the caller honours the confirmed quit.
void plat_clock_thread_busy() {
    auto& s = state();
    u32 frame = s.frames.fetch_add(1) + 1;
    bool quit = false;
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        quit = past_frame_limit(s, frame);
    }
    if (quit && plat_window_close_enabled()) headless::request_close_and_wait();
}

bool plat_keyboard_open() {
    auto& s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    return !s.config.keyboard_missing;
}

bool plat_keyboard_read(u8 out[256]) {
    headless_begin_frame();
    auto& s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    std::memcpy(out, s.input.keys, 256);
    return true;
}

PlatMouse plat_mouse_read() {
    auto& s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    PlatMouse m = s.input.mouse;
    m.screen_x = m.x + s.window.x;
    m.screen_y = m.y + s.window.y;
    return m;
}

int plat_mouse_take_wheel() {
    auto& s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    int wheel = s.input.wheel;
    s.input.wheel = 0;
    return wheel;
}

void plat_mouse_warp(int x, int y) {
    auto& s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    s.input.mouse.x = x;
    s.input.mouse.y = y;
}

void plat_client_to_screen(int* x, int* y) {
    auto& s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    *x += s.window.x;
    *y += s.window.y;
}

bool plat_controller_open(int* axes, int* buttons) {
    auto& s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    if (s.config.controller_axes <= 0) return false;
    *axes = s.config.controller_axes;
    *buttons = s.config.controller_buttons;
    s.pad_open = true;
    return true;
}

void plat_controller_close() {
    auto& s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    s.pad_open = false;
}

bool plat_controller_read(PlatController* out) {
    auto& s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    if (!s.pad_open) return false;
    *out = s.input.pad;
    return true;
}
