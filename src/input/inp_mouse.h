// The mouse as the game reads it once a frame, and the hit tests on it.
#pragma once

#include "plat_types.h"

struct MouseState {
    s32 client_x, client_y;  // cursor in client coordinates (640x480)
    s32 screen_x, screen_y;  // the same point on the screen
    u8 pressed;              // button code that went down in this poll (0 none, 1 left, 2 middle, 3 right)
    u8 released;             // button code that went up in this poll
    u8 held;                 // button code down in this poll
    u8 scroll;               // 4 wheel up, 5 wheel down, else 0
};

enum : u8 { INP_MOUSE_NONE = 0, INP_MOUSE_LEFT = 1, INP_MOUSE_MIDDLE = 2, INP_MOUSE_RIGHT = 3 };
enum : u8 { INP_SCROLL_UP = 4, INP_SCROLL_DOWN = 5 };

extern s8 g_mouse_button;       // button code of this poll
extern s8 g_mouse_button_prev;  // and of the previous poll
extern s16 g_wheel_up;          // 1 when the last poll saw the wheel turn up

int inp_poll_mouse();
const MouseState* inp_get_mouse_state();
// Called by the window procedure with the wheel delta of WM_MOUSEWHEEL.
void inp_set_wheel_delta(int delta);
void inp_set_cursor_pos(int x, int y);
// True when the left button went down in this poll. A click acts on what lies
// under the pointer at the click: a screen that lights its item from the hit
// test of an earlier frame takes the hit test again first when this holds, so
// a pointer that arrived in this very frame is not taken for the item lit before.
bool inp_left_pressed();
// 1 when the last polled position lies in [x, x + w] x [y, y + h], else 0.
int inp_hit_test_rect(int x, int y, int w, int h);
// Index row * columns + column of the first cell holding the position, or -1.
int inp_hit_test_grid(int x, int y, int w, int h, int x_step, int y_step, int columns, int rows);
