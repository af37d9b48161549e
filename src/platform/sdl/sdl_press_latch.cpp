/*
 * Presses are latched as events arrive and merged once into the next read: take_keys and
 * take_mouse OR them into the held state, then empty the latch.
 */
#include "sdl_press_latch.h"

namespace sdl {

void latch_key_down(PressLatch& latch, u8 code) { latch.keys[code] = 0x80; }

void latch_button_down(PressLatch& latch, int button) {
    if (button == 1) latch.left = true;
    if (button == 2) latch.middle = true;
    if (button == 3) latch.right = true;
}

void take_keys(PressLatch& latch, const u8 held[256], u8 state[256]) {
    for (int i = 0; i < 256; ++i) {
        // E.g. a key held 0 but latched 0x80 reads 0x80 now, and 0 at the read after.
        state[i] = static_cast<u8>(held[i] | latch.keys[i]);
        latch.keys[i] = 0;
    }
}

PlatMouse take_mouse(PressLatch& latch, PlatMouse held) {
    held.left = held.left || latch.left;
    held.right = held.right || latch.right;
    held.middle = held.middle || latch.middle;
    latch.left = latch.right = latch.middle = false;
    return held;
}

void clear_latch(PressLatch& latch) { latch = PressLatch{}; }

}  // namespace sdl
