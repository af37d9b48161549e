// Stand-in for the picture slots: nothing is loaded.
#include <initializer_list>
#include "gfx/gfx_pictures.h"

void gfx_load_picture(int, int) {}
void gfx_clear_picture_slots() {}
void gfx_before_display_reset() {}
void gfx_after_display_reset() {}

// The slot records the drawers read; the loaders fill them.
#include "gfx/gfx_picture_slots.h"
#include "plat_device.h"

// Each slot holds a shown tile set and a pending one that the loaders fill.
PictureSlot g_picture_slots[kPictureSlotCount];
u8 g_mask_picture_copy[394256];

// Does nothing unless the pending set has a first tile. The shown tiles are released and replaced
// by all six pending pointers, which the pending set then gives up, so their ownership moves to
// the shown set.
void gfx_flip_picture_slot(int slot) {
    if (slot < 0 || slot >= kPictureSlotCount) return;
    PictureSlot& s = g_picture_slots[slot];
    if (s.pending.tiles[0] == nullptr) return;
    for (int i = 0; i < 6; ++i) {
        if (s.shown.tiles[i] != nullptr) plat_texture_release(s.shown.tiles[i]);
        s.shown.tiles[i] = s.pending.tiles[i];
        s.pending.tiles[i] = nullptr;
    }
    s.shown.cols = s.pending.cols;
    s.shown.rows = s.pending.rows;
    s.pending.cols = s.pending.rows = 0;
}

void gfx_upload_picture_alpha_offset(int, int, const u8*) {}

// Releases the tiles of both sets and zeroes their sizes; out-of-range slots are ignored.
void gfx_release_picture_slot(int slot) {
    if (slot < 0 || slot >= kPictureSlotCount) return;
    for (TileSet* set : {&g_picture_slots[slot].shown, &g_picture_slots[slot].pending}) {
        for (PlatTexture*& t : set->tiles) {
            if (t != nullptr) plat_texture_release(t);
            t = nullptr;
        }
        set->cols = set->rows = 0;
    }
}
