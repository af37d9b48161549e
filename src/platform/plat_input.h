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

// Fills state[code] with 0x80 for every key held. Returns false (state
// untouched) while the keyboard cannot be read, for instance unfocused.
bool plat_keyboard_read(u8 state[256]);

struct PlatMouse {
    int x = 0, y = 0;        // logical 640x480 coordinates
    bool left = false;       // buttons held
    bool right = false;
};
PlatMouse plat_mouse_read();
// Wheel notches turned since the last call (positive away from the player).
int plat_mouse_take_wheel();
