// SDL input: the keyboard state by key code, the cursor and its buttons in
// 640x480 frame coordinates, and the first game controller.
#include <SDL_syswm.h>

#include <cstring>
#include <optional>

#include "sdl_alt_enter.h"
#include "sdl_key_repeat.h"
#include "sdl_press_report.h"
#include "sdl_state.h"

namespace sdl {

// Allocated once and left to the process end: the game thread may still poll it then.
InputShared& input() {
    static InputShared& s = *new InputShared;
    return s;
}

namespace {

SDL_GameController* g_pad = nullptr;

// By the key's place, as the game's key codes are: whatever symbol a key
// map gives it, the Enter key is never the game's while Alt is down.
bool is_enter(SDL_Scancode key) { return key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER; }

// Keys whose release was the first half of a key repeat: their next press is
// the second half (window thread only).
bool g_repeat_press_due[SDL_NUM_SCANCODES] = {};

// Whether this release of a key is one half of the key repeating (see
// release_is_repeat): the queued key events are looked at, not taken.
bool release_is_repeat(const SDL_KeyboardEvent& released) {
    SDL_Event queued[32];
    int count = SDL_PeepEvents(queued, static_cast<int>(std::size(queued)), SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP);
    KeyEvent later[std::size(queued)];
    for (int i = 0; i < count; ++i)
        later[i] = {queued[i].type == SDL_KEYDOWN, queued[i].key.keysym.scancode, queued[i].key.timestamp};
    return release_is_repeat(released.keysym.scancode, released.timestamp,
                             std::span<const KeyEvent>(later, static_cast<size_t>(count < 0 ? 0 : count)));
}

// A key repeat is no new press, and its two halves change nothing: the key
// stays held. Marks the release half so that its press is known as well.
bool is_key_repeat(const SDL_KeyboardEvent& e) {
    if (e.type == SDL_KEYDOWN && e.repeat != 0) return true;
    const SDL_Scancode key = e.keysym.scancode;
    if (key < 0 || key >= SDL_NUM_SCANCODES) return false;
    if (e.type == SDL_KEYUP) return g_repeat_press_due[key] = release_is_repeat(e);
    if (!g_repeat_press_due[key]) return false;
    g_repeat_press_due[key] = false;
    return true;
}

// Whether Alt was down, as the window system knew it, at the key press that
// the key-down being taken was made of (window thread only).
PressReports g_press_reports;

void note_window_system_message(const SDL_SysWMmsg& msg) {
    std::optional<bool> alt_at_press;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (msg.subsystem == SDL_SYSWM_X11 && msg.msg.x11.event.type == KeyPress)
        alt_at_press = (msg.msg.x11.event.xkey.state & Mod1Mask) != 0;
#else
    (void)msg;
#endif
    note_window_system_event(g_press_reports, alt_at_press);
}

s32 scale_axis(Sint16 v) {
    s32 scaled = static_cast<s32>(v) * 1000 / 32767;
    return scaled < -1000 ? -1000 : scaled > 1000 ? 1000 : scaled;
}

// The controller's buttons in the order the game numbers them.
constexpr SDL_GameControllerButton kPadButtons[] = {
    SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_BUTTON_INVALID,  // 6, 7: the triggers (axes)
    SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_GUIDE,
};

// Reads the whole controller into the shared record (window thread).
void refresh_pad() {
    auto& s = input();
    std::lock_guard<std::mutex> hold(s.mutex);
    s.pad = PlatController{};
    s.pad_attached = g_pad != nullptr && SDL_GameControllerGetAttached(g_pad);
    if (!s.pad_attached) return;
    s.pad.x = scale_axis(SDL_GameControllerGetAxis(g_pad, SDL_CONTROLLER_AXIS_LEFTX));
    s.pad.y = scale_axis(SDL_GameControllerGetAxis(g_pad, SDL_CONTROLLER_AXIS_LEFTY));
    // The pad's cross moves the stick fully.
    if (SDL_GameControllerGetButton(g_pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) s.pad.x = -1000;
    if (SDL_GameControllerGetButton(g_pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) s.pad.x = 1000;
    if (SDL_GameControllerGetButton(g_pad, SDL_CONTROLLER_BUTTON_DPAD_UP)) s.pad.y = -1000;
    if (SDL_GameControllerGetButton(g_pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) s.pad.y = 1000;
    for (int i = 0; i < static_cast<int>(std::size(kPadButtons)); ++i)
        if (kPadButtons[i] != SDL_CONTROLLER_BUTTON_INVALID && SDL_GameControllerGetButton(g_pad, kPadButtons[i]))
            s.pad.buttons[i] = 0x80;
    constexpr Sint16 kTriggerDown = 16384;
    if (SDL_GameControllerGetAxis(g_pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > kTriggerDown) s.pad.buttons[6] = 0x80;
    if (SDL_GameControllerGetAxis(g_pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > kTriggerDown) s.pad.buttons[7] = 0x80;
}

}  // namespace

bool is_alt_enter_down(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN || !is_enter(e.key.keysym.scancode)) return false;
    EnterPress press;
    press.alt_at_press = alt_at_this_press(g_press_reports);
    press.sdl_alt = ((e.key.keysym.mod | SDL_GetModState()) & KMOD_ALT) != 0;
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
        press.alt_follows_at_once =
            next.type == SDL_KEYDOWN &&
            (next.key.keysym.scancode == SDL_SCANCODE_LALT || next.key.keysym.scancode == SDL_SCANCODE_RALT) &&
            next.key.timestamp - e.key.timestamp <= kSameMomentMs;
    return is_alt_enter(press);
}

void input_handle_event(const SDL_Event& e) {
    count_event_taken(g_press_reports);
    auto& s = input();
    switch (e.type) {
        case SDL_SYSWMEVENT:
            if (e.syswm.msg != nullptr) note_window_system_message(*e.syswm.msg);
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            u8 code = key_code(e.key.keysym.scancode);
            if (code == 0) return;
            // Enter with Alt is the display toggle (WM_SYSKEYDOWN) and nothing
            // else: the game never sees it go down. A repeat is no new press:
            // an Enter held on after Alt was let go stays the toggle's.
            if (is_key_repeat(e.key)) return;
            if (is_alt_enter_down(e)) return;
            std::lock_guard<std::mutex> hold(s.mutex);
            s.keys[code] = e.type == SDL_KEYDOWN ? 0x80 : 0;
            if (e.type == SDL_KEYDOWN) latch_key_down(s.pressed, code);
            return;
        }
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            refresh_pad();
            return;
        case SDL_MOUSEBUTTONDOWN:
            input_refresh_mouse(e.button.button);
            return;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONUP:
            input_refresh_mouse();
            return;
        default:
            return;
    }
}

void input_refresh_mouse(int pressed_button) {
    SDL_Window* w = window();
    if (w == nullptr) return;
    int wx = 0, wy = 0, ww = 0, wh = 0;
    SDL_GetWindowPosition(w, &wx, &wy);
    SDL_GetWindowSize(w, &ww, &wh);
    // Over the window the pointer is where its motion and button events put
    // it. The desktop-wide query only learns of a move from the devices' raw
    // motion, so a pointer placed by another program (a warp) would stay
    // where it was: it serves only while the pointer is outside the window.
    int gx = 0, gy = 0;
    Uint32 buttons = 0;
    if (SDL_GetMouseFocus() == w) {
        buttons = SDL_GetMouseState(&gx, &gy);
        gx += wx;
        gy += wy;
    } else {
        buttons = SDL_GetGlobalMouseState(&gx, &gy);
    }
    auto& s = input();
    std::lock_guard<std::mutex> hold(s.mutex);
    // Latched with the state it came with: a read between the two sees both or neither.
    if (pressed_button != 0) latch_button_down(s.pressed, pressed_button);
    s.window_x = wx, s.window_y = wy, s.window_w = ww, s.window_h = wh;
    if (s.warp_pending) return;  // a placement not yet carried out wins
    window_to_frame(gx - wx, gy - wy, ww, wh, &s.mouse.x, &s.mouse.y);
    s.mouse.screen_x = gx;
    s.mouse.screen_y = gy;
    s.mouse.left = (buttons & SDL_BUTTON_LMASK) != 0;
    s.mouse.right = (buttons & SDL_BUTTON_RMASK) != 0;
    s.mouse.middle = (buttons & SDL_BUTTON_MMASK) != 0;
}

void input_apply_warp() {
    SDL_Window* w = window();
    int x = 0, y = 0;
    {
        auto& s = input();
        std::lock_guard<std::mutex> hold(s.mutex);
        if (!s.warp_pending) return;
        s.warp_pending = false;
        FrameRect r = frame_rect(s.window_w, s.window_h);
        x = r.x + s.warp_x * r.w / 640;
        y = r.y + s.warp_y * r.h / 480;
    }
    if (w == nullptr) return;
    SDL_WarpMouseInWindow(w, x, y);
    // The window's motion event of the warp is waiting by now: taking it in
    // moves SDL's record of the pointer, which the next refresh reads.
    SDL_PumpEvents();
}

void input_focus_changed(bool focused) {
    auto& s = input();
    std::lock_guard<std::mutex> hold(s.mutex);
    s.focused = focused;
    if (!focused) {
        std::memset(s.keys, 0, sizeof s.keys);
        clear_latch(s.pressed);
    }
}

}  // namespace sdl

using sdl::input;

bool plat_keyboard_open() { return true; }

bool plat_keyboard_read(u8 state[256]) {
    auto& s = input();
    std::lock_guard<std::mutex> hold(s.mutex);
    if (!s.focused) return false;  // the keyboard belongs to the focused window
    sdl::take_keys(s.pressed, s.keys, state);
    return true;
}

PlatMouse plat_mouse_read() {
    auto& s = input();
    std::lock_guard<std::mutex> hold(s.mutex);
    return sdl::take_mouse(s.pressed, s.mouse);
}

int plat_mouse_take_wheel() { return 0; }  // the wheel arrives as WM_MOUSEWHEEL

void plat_mouse_warp(int x, int y) {
    {
        auto& s = input();
        std::lock_guard<std::mutex> hold(s.mutex);
        s.warp_pending = true;
        s.warp_x = x, s.warp_y = y;
        s.mouse.x = x, s.mouse.y = y;
    }
    sdl::wake_loop();
}

void plat_client_to_screen(int* x, int* y) {
    auto& s = input();
    std::lock_guard<std::mutex> hold(s.mutex);
    sdl::FrameRect r = sdl::frame_rect(s.window_w, s.window_h);
    *x = s.window_x + r.x + *x * r.w / 640;
    *y = s.window_y + r.y + *y * r.h / 480;
}

bool plat_controller_open(int* axes, int* buttons) {
    sdl::expect_window_thread();
    if (!sdl::ensure_video()) return false;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        sdl::g_pad = SDL_GameControllerOpen(i);
        if (sdl::g_pad == nullptr) continue;  // try the next one
        *axes = 0;
        *buttons = 0;
        for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
            if (SDL_GameControllerHasAxis(sdl::g_pad, static_cast<SDL_GameControllerAxis>(a))) ++*axes;
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
            if (SDL_GameControllerHasButton(sdl::g_pad, static_cast<SDL_GameControllerButton>(b))) ++*buttons;
        sdl::refresh_pad();
        return true;
    }
    return false;
}

void plat_controller_close() {
    sdl::expect_window_thread();
    if (sdl::g_pad != nullptr) SDL_GameControllerClose(sdl::g_pad);
    sdl::g_pad = nullptr;
    auto& s = input();
    std::lock_guard<std::mutex> hold(s.mutex);
    s.pad_attached = false;
}

bool plat_controller_read(PlatController* out) {
    auto& s = input();
    std::lock_guard<std::mutex> hold(s.mutex);
    if (!s.pad_attached || !s.focused) return false;
    *out = s.pad;
    return true;
}
