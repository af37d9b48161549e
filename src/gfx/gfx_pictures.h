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
void gfx_load_picture(int slot, int number);
void gfx_load_picture_filtered(int slot, int number, ColourFilter filter);
void gfx_release_picture_slot(int slot);
// Shutdown: releases every picture and glyph texture before the device goes.
void gfx_release_picture_textures();
void gfx_before_display_reset();
void gfx_after_display_reset();
