// The three character slots of a scene: their sprites, places and the steps
// that the character commands and layout families share.
#pragma once

#include "plat_types.h"

constexpr int kCharSlotCount = 3;  // slots 1, 2, 3 (picture slots of the same numbers)
constexpr int kCharSpritesPerSlot = 4;
constexpr int kCharFullWidth = 640;
constexpr int kCharHeight = 480;

// The four sprites of a slot, in ascending order.
enum CharSprite : int {
    CHAR_BLINK = 0,  // track 0 of the animated form
    CHAR_MOUTH = 1,  // track 1, driven by the message display's lip sync
    CHAR_THIRD = 2,  // never filled, but waited on, faded and cleared with the others
    CHAR_BODY = 3,   // the plain picture or the animated form's base
};

// Sprite number of a role of slot 1-3.
int vm_char_sprite(int slot, CharSprite role);
// Home x of the full-width plain form: 0 centre (slot 1), -180 left (2), 180 right (3).
int vm_char_home_x(int slot);

// Steps frames until none of the slot's four sprites runs an effect (ascending).
void vm_wait_char_slot(int slot);
// True when the slot's record holds picture and the current colour filter.
bool vm_char_shows(int slot, u16 picture);
// Loads picture into the slot's pending set with the current colour filter. A slot
// that last showed the animated form loses its blink, mouth and third sprites, which
// would otherwise show patches of the new picture at the old frames' places.
void vm_load_char_picture(int slot, u16 picture);
// Places the loaded picture: animated form when asked and the picture has animation
// data, else the plain form (w x 480 from the picture's corner) on the body sprite.
void vm_place_char(int slot, int x, int y, int w, bool animated);
// Moves the shown picture's body sprite to (x, y). An animated form's anchor moves
// by the same step, so the animation keeps the body there and its tracks follow.
void vm_move_char(int slot, int x, int y);
// Starts a crossfade, or a fade-out with release, on the slot's four sprites.
void vm_crossfade_char_slot(int slot, int ms);
void vm_fade_out_char_slot(int slot, int ms);
// Records the picture with the current colour filter.
void vm_record_char(int slot, u16 picture);
// Empties a slot at once when its record is set: record 0, sprites cleared, picture slot released.
void vm_empty_char_slot(int slot);

// Empties every character slot whose record is set, at once (no fade, no wait).
void vm_clear_char_slots();
