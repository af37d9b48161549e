// Headless input: the journal's events applied frame by frame, and the
// frame limit that ends a run as a confirmed quit.
#include <cstring>
#include <sstream>

#include "headless_state.h"
#include "plat_window.h"

namespace headless {

State& state() {
    static State s;
    return s;
}

}  // namespace headless

using headless::state;

void headless_configure(const HeadlessConfig& config) {
    auto& s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    s.config = config;
    s.next_event = 0;
    s.input = headless::InputState{};
    s.answers.clear();
    s.boxes.clear();
    s.frames.store(0);
    s.close_posted.store(false);
    s.close_handled.store(false);
    s.waiting_for_thread.store(false);
}

u32 headless_frame_count() { return state().frames.load(); }

std::vector<HeadlessMessageBox> headless_message_boxes() {
    auto& s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    return s.boxes;
}

void headless_begin_frame() {
    auto& s = state();
    u32 frame = s.frames.fetch_add(1) + 1;
    bool quit = false;
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        if (s.config.frame_limit != 0 && frame > s.config.frame_limit) {
            quit = true;
        } else {
            auto& events = s.config.events;
            while (s.next_event < events.size() && events[s.next_event].frame <= frame) {
                const HeadlessEvent& e = events[s.next_event++];
                switch (e.kind) {
                    case HeadlessEvent::Kind::key_down: s.input.keys[e.key & 0xFF] = 0x80; break;
                    case HeadlessEvent::Kind::key_up: s.input.keys[e.key & 0xFF] = 0; break;
                    case HeadlessEvent::Kind::mouse_move: s.input.mouse.x = e.x; s.input.mouse.y = e.y; break;
                    case HeadlessEvent::Kind::mouse_down:
                    case HeadlessEvent::Kind::mouse_up: {
                        bool down = e.kind == HeadlessEvent::Kind::mouse_down;
                        (e.key == 1 ? s.input.mouse.right : s.input.mouse.left) = down;
                        break;
                    }
                    case HeadlessEvent::Kind::wheel: s.input.wheel += e.x; break;
                    case HeadlessEvent::Kind::answer: s.answers.push_back(e.answer); break;
                    case HeadlessEvent::Kind::quit: quit = true; break;
                }
            }
        }
    }
    if (quit) headless::request_close_and_wait();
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
    return s.input.mouse;
}

int plat_mouse_take_wheel() {
    auto& s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    int wheel = s.input.wheel;
    s.input.wheel = 0;
    return wheel;
}
