// The per-frame input words filled from keyboard, controller and mouse.
#pragma once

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


extern u32 g_input_pressed;   // bits whose source went down this frame
extern u32 g_input_released;  // bits whose source went up this frame
extern u32 g_input_held;      // bits whose source is down
