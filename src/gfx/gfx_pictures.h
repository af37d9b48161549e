// The 16 picture slots and picture loading (TX and TIM2 into 256x256 tiles).
#pragma once

#include "gfx/gfx_picture_formats.h"
#include "gfx/gfx_picture_slots.h"
#include "plat_types.h"

// A kind-1 TX picture of 3 x 2 tiles: header, 393,216 indexes, palette.
constexpr u32 kMaskPictureBytes = kTxHeaderBytes + kMaxTiles * kTilePixels + kPaletteBytes;  // 394,256

// Bytes of the last entry kept in g_mask_picture_copy (0: none); per run.
extern u32 g_mask_picture_copy_bytes;

void gfx_clear_picture_slots();
// One whole 256x256 TX tile into a tile texture (cleared first), unfiltered or through a filter.
void gfx_upload_tx_tile(const u8* tile, int kind, PlatTexture* texture, const u8* palette);
void gfx_upload_tx_tile_filtered(const u8* tile, int kind, PlatTexture* texture, const u8* palette, ColourFilter filter);
// One upload region of a TIM2 picture into the top-left corner of a tile texture (cleared first).
void gfx_upload_tim2_tile(PlatTexture* texture, const Tim2Picture& picture, const Tim2Region& region);
void gfx_load_picture(int slot, int number);
void gfx_load_picture_filtered(int slot, int number, ColourFilter filter);
void gfx_release_picture_slot(int slot);
// Shutdown: releases every picture and glyph texture before the device goes.
void gfx_release_picture_textures();
void gfx_before_display_reset();
void gfx_after_display_reset();
