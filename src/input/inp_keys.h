// The per-frame input words filled from keyboard, controller and mouse, and
// the raw keyboard and controller states behind them.
#pragma once

#include <atomic>

#include "plat_types.h"

// One bit per logical key.
constexpr u32 INP_UP = 0x1;
constexpr u32 INP_DOWN = 0x2;
constexpr u32 INP_LEFT = 0x4;
constexpr u32 INP_RIGHT = 0x8;
constexpr u32 INP_DELETE = 0x10;
constexpr u32 INP_INSERT = 0x20;
constexpr u32 INP_PAGE_DOWN = 0x40;
constexpr u32 INP_PAGE_UP = 0x80;
constexpr u32 INP_HOME = 0x100;
constexpr u32 INP_ESCAPE = 0x200;
constexpr u32 INP_SHIFT = 0x400;
constexpr u32 INP_CTRL = 0x800;
constexpr u32 INP_BACKSPACE = 0x1000;
constexpr u32 INP_ENTER = 0x2000;

// Keyboard codes of the 256-byte state that the game reads.
constexpr u8 DIK_ESCAPE = 0x01;
constexpr u8 DIK_BACK = 0x0E;
constexpr u8 DIK_RETURN = 0x1C;
constexpr u8 DIK_LCONTROL = 0x1D;
constexpr u8 DIK_LSHIFT = 0x2A;
constexpr u8 DIK_RSHIFT = 0x36;
constexpr u8 DIK_MULTIPLY = 0x37;
constexpr u8 DIK_SPACE = 0x39;
constexpr u8 DIK_F5 = 0x3F;
constexpr u8 DIK_F6 = 0x40;
constexpr u8 DIK_NUMPAD8 = 0x48;
constexpr u8 DIK_SUBTRACT = 0x4A;
constexpr u8 DIK_NUMPAD4 = 0x4B;
constexpr u8 DIK_NUMPAD6 = 0x4D;
constexpr u8 DIK_NUMPAD2 = 0x50;
constexpr u8 DIK_NUMPAD0 = 0x52;
constexpr u8 DIK_DECIMAL = 0x53;
constexpr u8 DIK_NUMPADENTER = 0x9C;
constexpr u8 DIK_RCONTROL = 0x9D;
constexpr u8 DIK_HOME = 0xC7;
constexpr u8 DIK_UP = 0xC8;
constexpr u8 DIK_PRIOR = 0xC9;
constexpr u8 DIK_LEFT = 0xCB;
constexpr u8 DIK_RIGHT = 0xCD;
constexpr u8 DIK_DOWN = 0xD0;
constexpr u8 DIK_NEXT = 0xD1;
constexpr u8 DIK_INSERT = 0xD2;
constexpr u8 DIK_DELETE = 0xD3;

// Rewritten by the polls every frame; read by everyone between frames.
extern u32 g_input_pressed;   // bits whose source went down this frame
extern u32 g_input_released;  // bits whose source went up this frame
extern u32 g_input_held;      // bits whose source is down

// The raw keyboard: this frame's and the previous frame's state (nonzero = down).
extern u8 g_key_state[256];
extern u8 g_key_state_prev[256];

// The controller state record the polls keep (axes -1000..1000, buttons down with 0x80).
struct InpJoyState {
    s32 x = 0, y = 0;
    u8 buttons[32] = {};
};
extern InpJoyState g_joy_state;
extern InpJoyState g_joy_state_prev;
extern s32 g_controller_ready;

constexpr int INP_AXIS_THRESHOLD = 100;
constexpr int INP_MIN_AXES = 2;
constexpr int INP_MIN_BUTTONS = 12;

// 0 on success, 1 no input system, 2 no keyboard.
int inp_init_directinput();
// 0, or the failing step.
int inp_create_keyboard();
// 0, or 1 no controller, 6 too few axes or buttons.
int inp_create_controller();
// Per-frame polls; 1 when the device was read.
int inp_poll_keyboard();
int inp_poll_controller();
void inp_release_directinput();
