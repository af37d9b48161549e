// The mouse poll, the wheel, cursor placement and the hit tests.
#include "input/inp_mouse.h"

#include <atomic>

#include "app/app_main.h"
#include "input/inp_keys.h"
#include "plat_input.h"
#include "input/inp_run_state.h"

// Rewritten by every poll.
s8 g_mouse_button = 0;
// Copied from g_mouse_button at the start of each poll, so comparing the two gives each button's
// edge for that poll.
s8 g_mouse_button_prev = 0;
// 1 only after a poll whose wheel delta was positive; any other poll sets it back to 0.
s16 g_wheel_up = 0;

namespace {

// Cleared at the start of every poll, so pressed, released, held and scroll describe only the
// latest poll; inp_set_cursor_pos may change its coordinates between polls.
MouseState g_mouse_state{};
// Written by the window thread, read and cleared by the poll.
std::atomic<s16> g_wheel_delta{0};

// A button counts only while the pointer lies in [0, 640) x [0, 480); at x = 640 the poll reads no
// button.
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;

// Each mouse button also drives a key bit: left acts as Enter, middle as Shift and right as
// Escape.
struct ButtonBit {
    u8 code;
    u32 bit;
};
constexpr ButtonBit kButtonBits[] = {
    {INP_MOUSE_LEFT, INP_ENTER}, {INP_MOUSE_MIDDLE, INP_SHIFT}, {INP_MOUSE_RIGHT, INP_ESCAPE}};

}  // namespace

// Only ORs bits into the input words, so those words must already hold this frame's keyboard bits;
// a poll that assigns them afterwards drops the mouse bits.
int inp_poll_mouse() {
    g_mouse_button_prev = g_mouse_button;
    g_mouse_state = MouseState{};
    PlatMouse raw = plat_mouse_read();
    g_mouse_state.screen_x = raw.screen_x;
    g_mouse_state.screen_y = raw.screen_y;
    g_mouse_state.client_x = raw.x;
    g_mouse_state.client_y = raw.y;

    // Leaving the client area with a button down reads as no button, so the next poll reports a
    // release.
    bool inside = raw.x >= 0 && raw.x < kClientWidth && raw.y >= 0 && raw.y < kClientHeight;
    g_mouse_button = INP_MOUSE_NONE;
    if (inside) {
        // One code per poll, chosen left before right before middle: with left and right both down
        // it reads as left.
        if (raw.left) g_mouse_button = INP_MOUSE_LEFT;
        else if (raw.right) g_mouse_button = INP_MOUSE_RIGHT;
        else if (raw.middle) g_mouse_button = INP_MOUSE_MIDDLE;
    }
    // Moving from left to right between two polls releases Enter and presses Escape in the same
    // poll.
    for (const ButtonBit& b : kButtonBits) {
        bool now = g_mouse_button == b.code, before = g_mouse_button_prev == b.code;
        if (now) {
            g_input_held |= b.bit;
            g_mouse_state.held = b.code;
        }
        if (now && !before) {
            g_input_pressed |= b.bit;
            g_mouse_state.pressed = b.code;
        }
        if (!now && before) {
            g_input_released |= b.bit;
            g_mouse_state.released = b.code;
        }
    }

    // Backends without window wheel messages (the scripted one) hand over notches here.
    if (int notches = plat_mouse_take_wheel(); notches != 0) inp_set_wheel_delta(notches * 120);
    // Any positive delta is one step up, held and pressed for this poll only, so 240 acts like
    // 120.
    s16 wheel = g_wheel_delta.load();
    g_wheel_up = wheel > 0 ? 1 : 0;
    if (wheel > 0) {
        g_input_held |= INP_UP;
        g_input_pressed |= INP_UP;
        g_mouse_state.scroll = INP_SCROLL_UP;
    } else if (wheel < 0) {
        g_input_held |= INP_DOWN;
        g_input_pressed |= INP_DOWN;
        g_mouse_state.scroll = INP_SCROLL_DOWN;
    }
    // Cleared so that one turn is reported by a single poll.
    g_wheel_delta = 0;

    // While the window is inactive every input word is cleared, keyboard bits included, though
    // g_mouse_state keeps this poll's fields.
    if (g_app_active == 0) {
        g_input_pressed = 0;
        g_input_released = 0;
        g_input_held = 0;
    }
    return 1;
}

const MouseState* inp_get_mouse_state() { return &g_mouse_state; }

bool inp_left_pressed() { return g_mouse_state.pressed == INP_MOUSE_LEFT; }

// Each call replaces the stored delta rather than adding to it, so only the last message before a
// poll counts.
void inp_set_wheel_delta(int delta) { g_wheel_delta = static_cast<s16>(delta); }

// The warp takes client coordinates; the record is updated at once so hit tests before the next
// poll see the new position.
void inp_set_cursor_pos(int x, int y) {
    int screen_x = x, screen_y = y;
    plat_client_to_screen(&screen_x, &screen_y);
    plat_mouse_warp(x, y);
    g_mouse_state.client_x = x;
    g_mouse_state.client_y = y;
    g_mouse_state.screen_x = screen_x;
    g_mouse_state.screen_y = screen_y;
}

// Edges are inclusive, so w = 20 at x = 10 hits 10 through 30; the 64-bit sums keep x + w from
// overflowing.
int inp_hit_test_rect(int x, int y, int w, int h) {
    s64 px = g_mouse_state.client_x, py = g_mouse_state.client_y;
    return px >= x && px <= s64{x} + w && py >= y && py <= s64{y} + h ? 1 : 0;
}

// Scans row by row and returns the first hit, so overlapping cells favour the lower index. With x
// = 0, w = 50, x_step = 60, y = 0, h = 20, y_step = 30, 3 columns and 2 rows, a pointer at (70,
// 35) is row 1, column 1, index 4; at (55, 35) it falls in a gap and gives -1.
int inp_hit_test_grid(int x, int y, int w, int h, int x_step, int y_step, int columns, int rows) {
    s64 px = g_mouse_state.client_x, py = g_mouse_state.client_y;
    for (int row = 0; row < rows; ++row) {
        s64 top = s64{y} + s64{row} * y_step;
        for (int column = 0; column < columns; ++column) {
            s64 left = s64{x} + s64{column} * x_step;
            if (px >= left && px <= left + w && py >= top && py <= top + h) return row * columns + column;
        }
    }
    return -1;
}

// g_mouse_state and g_wheel_delta are private to this file, so the run-state reset reaches them
// through here.
void inp_reset_mouse_state() {
    reset_to_first_start(g_mouse_state);
    reset_to_first_start(g_wheel_delta);
}
