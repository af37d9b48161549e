// Keyboard, game controller and mouse as the game polls them once a frame.
#pragma once

#include "plat_types.h"

// Key codes of the 256-byte keyboard state (the classic scan-code numbering).
enum : u8 {
    PLAT_KEY_ESCAPE = 0x01,
    PLAT_KEY_RETURN = 0x1C,
    PLAT_KEY_LCONTROL = 0x1D,
    PLAT_KEY_LSHIFT = 0x2A,
    PLAT_KEY_RSHIFT = 0x36,
    PLAT_KEY_SPACE = 0x39,
    PLAT_KEY_NUMPADENTER = 0x9C,
    PLAT_KEY_RCONTROL = 0x9D,
    PLAT_KEY_UP = 0xC8,
    PLAT_KEY_LEFT = 0xCB,
    PLAT_KEY_RIGHT = 0xCD,
    PLAT_KEY_DOWN = 0xD0,
};

// Looks a key code up by its name ("RETURN", "ESCAPE", "A", "UP", ...); -1 when unknown.
int plat_key_code_from_name(const char* name);

// Prepares the keyboard for reading; false when the system has none.
bool plat_keyboard_open();
// Fills state[code] with 0x80 for every key held. Returns false (state
// untouched) while the keyboard cannot be read, for instance unfocused.
bool plat_keyboard_read(u8 state[256]);

struct PlatMouse {
    int x = 0, y = 0;        // logical 640x480 coordinates
    bool left = false;       // buttons held
    bool right = false;
    bool middle = false;
    int screen_x = 0, screen_y = 0;  // the same point in screen coordinates
};
PlatMouse plat_mouse_read();
// Moves the cursor to logical client coordinates (x, y).
void plat_mouse_warp(int x, int y);
// Converts logical client coordinates to screen coordinates.
void plat_client_to_screen(int* x, int* y);

// The first game controller with enough axes and buttons.
struct PlatController {
    s32 x = 0, y = 0;     // -1000 (left, up) .. 1000 (right, down)
    u8 buttons[32] = {};  // 0x80 while held; 0 Enter-like, 1, 2, 3 the face buttons, 4-7 shoulders, 8 back, 9 start
};
// Opens the first attached controller; false when there is none. Reports its counts.
bool plat_controller_open(int* axes, int* buttons);
void plat_controller_close();
// False while the controller cannot be read (unplugged, unfocused).
bool plat_controller_read(PlatController* out);
// Wheel notches turned since the last call (positive away from the player) on
// backends that do not send WM_MOUSEWHEEL; the SDL backend always answers 0.
int plat_mouse_take_wheel();
