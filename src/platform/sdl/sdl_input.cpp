// SDL input: the keyboard state by key code, the cursor and its buttons in
// 640x480 frame coordinates, and the first game controller.
#include <cstring>

#include "sdl_state.h"

namespace sdl {

InputShared& input() {
    static InputShared s;
    return s;
}

namespace {

SDL_GameController* g_pad = nullptr;

// SDL scancodes onto the classic keyboard codes of the 256-byte state.
u8 key_code(SDL_Scancode sc) {
    struct Map { SDL_Scancode sc; u8 code; };
    static const Map table[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04},
        {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08},
        {SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
        {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
        {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
        {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
        {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
        {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D},
        {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
        {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
        {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
        {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B},
        {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F},
        {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33},
        {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, 0x36},
        {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D},
        {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41},
        {SDL_SCANCODE_F8, 0x42}, {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44},
        {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_KP_7, 0x47},
        {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49}, {SDL_SCANCODE_KP_MINUS, 0x4A},
        {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D},
        {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50},
        {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53},
        {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58}, {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_RCTRL, 0x9D}, {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_RALT, 0xB8},
        {SDL_SCANCODE_PAUSE, 0xC5}, {SDL_SCANCODE_HOME, 0xC7}, {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_PAGEUP, 0xC9}, {SDL_SCANCODE_LEFT, 0xCB}, {SDL_SCANCODE_RIGHT, 0xCD},
        {SDL_SCANCODE_END, 0xCF}, {SDL_SCANCODE_DOWN, 0xD0}, {SDL_SCANCODE_PAGEDOWN, 0xD1},
        {SDL_SCANCODE_INSERT, 0xD2}, {SDL_SCANCODE_DELETE, 0xD3}, {SDL_SCANCODE_LGUI, 0xDB},
        {SDL_SCANCODE_RGUI, 0xDC}, {SDL_SCANCODE_APPLICATION, 0xDD},
    };
    for (const Map& m : table)
        if (m.sc == sc) return m.code;
    return 0;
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

// Window coordinates onto the 640x480 frame.
void window_to_frame(int wx, int wy, int window_w, int window_h, int* fx, int* fy) {
    FrameRect r = frame_rect(window_w, window_h);
    *fx = r.w > 0 ? (wx - r.x) * 640 / r.w - ((wx - r.x) < 0 ? 1 : 0) : wx;
    *fy = r.h > 0 ? (wy - r.y) * 480 / r.h - ((wy - r.y) < 0 ? 1 : 0) : wy;
}

}  // namespace

FrameRect frame_rect(int window_w, int window_h) {
    FrameRect r;
    if (window_w <= 0 || window_h <= 0) return r;
    // The largest 4:3 rectangle that fits, centred (black bars elsewhere).
    if (window_w * 480 <= window_h * 640) {
        r.w = window_w;
        r.h = window_w * 480 / 640;
    } else {
        r.h = window_h;
        r.w = window_h * 640 / 480;
    }
    r.x = (window_w - r.w) / 2;
    r.y = (window_h - r.h) / 2;
    return r;
}

void input_handle_event(const SDL_Event& e) {
    auto& s = input();
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            u8 code = key_code(e.key.keysym.scancode);
            if (code == 0) return;
            std::lock_guard<std::mutex> hold(s.mutex);
            s.keys[code] = e.type == SDL_KEYDOWN ? 0x80 : 0;
            return;
        }
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            refresh_pad();
            return;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            input_refresh_mouse();
            return;
        default:
            return;
    }
}

void input_refresh_mouse() {
    SDL_Window* w = window();
    if (w == nullptr) return;
    int gx = 0, gy = 0;
    Uint32 buttons = SDL_GetGlobalMouseState(&gx, &gy);
    int wx = 0, wy = 0, ww = 0, wh = 0;
    SDL_GetWindowPosition(w, &wx, &wy);
    SDL_GetWindowSize(w, &ww, &wh);
    auto& s = input();
    std::lock_guard<std::mutex> hold(s.mutex);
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
    if (w != nullptr) SDL_WarpMouseInWindow(w, x, y);
}

void input_focus_changed(bool focused) {
    auto& s = input();
    std::lock_guard<std::mutex> hold(s.mutex);
    s.focused = focused;
    if (!focused) std::memset(s.keys, 0, sizeof s.keys);
}

}  // namespace sdl

using sdl::input;

bool plat_keyboard_open() { return true; }

bool plat_keyboard_read(u8 state[256]) {
    auto& s = input();
    std::lock_guard<std::mutex> hold(s.mutex);
    if (!s.focused) return false;  // the keyboard belongs to the focused window
    std::memcpy(state, s.keys, 256);
    return true;
}

PlatMouse plat_mouse_read() {
    auto& s = input();
    std::lock_guard<std::mutex> hold(s.mutex);
    return s.mouse;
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
