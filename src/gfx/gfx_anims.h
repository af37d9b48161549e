// Animation slots: a base rectangle and up to six frame tracks drawn over a picture slot.
#pragma once

#include <cstddef>

#include "plat_types.h"

constexpr int kAnimSlotCount = 16;
constexpr int kAnimTracks = 6;
constexpr int kAnimHeaderBytes = 20;
constexpr int kAnimFrameBytes = 14;
constexpr int kAnimBlinkTrack = 0;
constexpr int kAnimMouthTrack = 1;

// One slot's animation state; slots 1-3 are stored in saves byte for byte.
struct AnimSlot {
    s16 x;                                 // screen x of the anchor
    s16 y;                                 // screen y of the anchor
    s32 base_sprite;                       // sprite showing the base rectangle
    s32 track_sprite[kAnimTracks];         // sprite of each track; 0 or less: none
    s16 tick[kAnimTracks];                 // frames spent in the current frame (negative after a blink pause)
    s16 duration_override[kAnimTracks];    // above 0: the duration of every frame
    u8 frame[kAnimTracks];                 // current frame of each track
    u8 playing[kAnimTracks];               // nonzero while the track runs
    u8 loop[kAnimTracks];                  // nonzero: the track starts again after its last frame
    u8 shown;                              // the slot's animation is shown
    u8 pad_75;
};
static_assert(sizeof(AnimSlot) == 76);
static_assert(offsetof(AnimSlot, x) == 0);
static_assert(offsetof(AnimSlot, y) == 2);
static_assert(offsetof(AnimSlot, base_sprite) == 4);
static_assert(offsetof(AnimSlot, track_sprite) == 8);
static_assert(offsetof(AnimSlot, tick) == 32);
static_assert(offsetof(AnimSlot, duration_override) == 44);
static_assert(offsetof(AnimSlot, frame) == 56);
static_assert(offsetof(AnimSlot, playing) == 62);
static_assert(offsetof(AnimSlot, loop) == 68);
static_assert(offsetof(AnimSlot, shown) == 74);
static_assert(offsetof(AnimSlot, pad_75) == 75);

// Per run: reset by gfx_clear_anims at start-up, per slot on every picture load and release.
extern AnimSlot g_anim_slots[kAnimSlotCount];
extern u8* g_anim_data[kAnimSlotCount];       // checked ANM data, null when the picture has none
extern s32 g_anim_data_owned[kAnimSlotCount]; // nonzero when the loader allocated the data

void gfx_clear_anims();
void gfx_load_anim(int slot, int number);
void gfx_release_anim(int slot);
int gfx_anim_track_length(const u8* data, int track);
void gfx_show_anim(int slot, int x, int y, int base_sprite);
void gfx_set_anim_track(int slot, int track, int sprite, int duration_override, int loop);
void gfx_update_anims();

// True when ANM data of size bytes holds every frame its header announces and all
// rectangles lie inside the 768x512 picture grid.
bool gfx_anim_data_valid(const u8* data, u32 size);
// Takes a saved record for slot 1-3, keeping only sprite numbers of the character range.
void gfx_restore_anim_slot(int slot, const AnimSlot& saved);
