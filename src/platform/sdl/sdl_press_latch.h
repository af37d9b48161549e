// Keys and mouse buttons that went down since the game last read them. The
// window thread learns of a press from events, and on a busy machine a press
// and its release can come in one batch, between two of the game's reads:
// the state alone would then never show the key down. A read shows what is
// held now and, once, whatever went down since the read before.
#pragma once

#include "plat_input.h"
#include "plat_types.h"

namespace sdl {

struct PressLatch {
    u8 keys[256] = {};
    bool left = false, right = false, middle = false;
};

void latch_key_down(PressLatch& latch, u8 code);
// 1 = left, 2 = middle, 3 = right (SDL's button numbers); others are ignored.
void latch_button_down(PressLatch& latch, int button);
// held | latched into state; the latch is emptied.
void take_keys(PressLatch& latch, const u8 held[256], u8 state[256]);
PlatMouse take_mouse(PressLatch& latch, PlatMouse held);
void clear_latch(PressLatch& latch);

}  // namespace sdl
