// The 16 picture slots as the drawers read them: each holds the tile set that
// sprites show and the pending set of the next picture, up to 3x2 textures.
#pragma once

#include "plat_types.h"

struct PlatTexture;

struct TileSet {
    s16 cols;               // tile columns in use (0 when empty)
    s16 rows;               // tile rows in use
    PlatTexture* tiles[6];  // tile (row, col) at row * 3 + col; absent tiles null
};

struct PictureSlot {
    TileSet shown;    // what sprites draw
    TileSet pending;  // decoded by the last load, not yet flipped
};

constexpr int kPictureSlotCount = 16;
constexpr int kMaskPictureSlot = 15;

// Program lifetime; cleared once at start-up.
extern PictureSlot g_picture_slots[kPictureSlotCount];
extern u8 g_mask_picture_copy[];

// Makes the pending set the shown set (when a pending set waits).
void gfx_flip_picture_slot(int slot);
// Re-uploads a kept 8-bit picture into the shown set with offset added to every palette alpha.
void gfx_upload_picture_alpha_offset(int slot, int offset, const u8* picture);
