// The two picture formats (TX tiles and TIM2), checked against their size, and
// the conversion of their pixels into a locked 256x256 tile texture.
#pragma once

#include "plat_types.h"

constexpr int kTileSide = 256;
constexpr int kTilePixels = kTileSide * kTileSide;
constexpr int kMaxTileCols = 3;
constexpr int kMaxTileRows = 2;
constexpr int kMaxTiles = kMaxTileCols * kMaxTileRows;
constexpr int kMaxPictureWidth = kMaxTileCols * kTileSide;   // 768
constexpr int kMaxPictureHeight = kMaxTileRows * kTileSide;  // 512
constexpr int kTxHeaderBytes = 16;
constexpr int kPaletteBytes = 1024;
constexpr int kTim2PixelsOffset = 64;

// Pixel kinds: the byte count of one pixel.
constexpr int kPixelIndexed = 1;
constexpr int kPixelRgb = 3;
constexpr int kPixelRgba = 4;

// Colour filters applied to TX pictures while they load.
using ColourFilter = u8;
constexpr ColourFilter kFilterNone = 0;
constexpr ColourFilter kFilterGrey = 1;
constexpr ColourFilter kFilterSepia = 2;
constexpr ColourFilter kFilterNegative = 3;

// Texel layouts a tile texture may have.
enum class TexelFormat { a8r8g8b8, a4r4g4b4, other };

// A locked tile: rows of 256 texels, pitch bytes apart.
struct TexelTarget {
    u8* bits;
    int pitch;
    TexelFormat format;
};

// A TX picture whose header and data lengths have been checked.
struct TxPicture {
    int cols;             // 1-3
    int rows;             // 1-2
    int kind;             // 1, 2 (converts nothing), 3 or 4
    const u8* tiles;      // cols * rows tiles of kind * 65,536 bytes (kind 2: not read)
    const u8* palette;    // kind 1: 256 entries B, G, R, A; else null
};

// A TIM2 picture (first picture of the file) whose header and data lengths have been checked.
struct Tim2Picture {
    int width;            // 0-768
    int height;           // 0-512
    int kind;             // 1 (type 5), 3 (type 2), 4 (type 3); 0 for any other type, which converts no pixels
    int image_type;       // the header's image type byte
    const u8* pixels;     // rows of width pixels, kind bytes each
    const u8* colour_table;  // kind 1: 256 entries R, G, B, A in CSM1 order; else null
};

// Why a picture entry is refused.
enum class PictureError { none, unknown_format, bad_header, truncated };

PictureError gfx_parse_tx(const u8* data, u32 size, TxPicture* out);
PictureError gfx_parse_tim2(const u8* data, u32 size, Tim2Picture* out);

// Tile grid of a TIM2 picture: (width - 1) / 256 + 1 columns, likewise rows.
int gfx_tim2_cols(int width);
int gfx_tim2_rows(int height);

// One upload region of a TIM2 picture: source rectangle for tile index (row * 3 + col).
struct Tim2Region {
    bool taken;
    int x0, y0, w, h;
};
Tim2Region gfx_tim2_region(int tile_index, int width, int height);

// Colour-table entry used for index i (entries 8-15 and 16-23 of each block of 32 swap places).
int gfx_tim2_csm1_entry(int index);

void gfx_apply_colour_filter(ColourFilter filter, u16* red, u16* green, u16* blue);

// Writes one texel (B, G, R, A) in the target's format; other formats write nothing.
void gfx_put_texel(const TexelTarget& target, int x, int y, u8 b, u8 g, u8 r, u8 a);

// Converts one whole 256x256 TX tile into the target, through the filter.
void gfx_convert_tx_tile(const u8* tile, int kind, const u8* palette, ColourFilter filter, const TexelTarget& target);
// Converts a w x h region at (x0, y0) of a TIM2 image into the target's top-left corner.
void gfx_convert_tim2_region(const Tim2Picture& picture, const Tim2Region& region, const TexelTarget& target);
// Clears a tile to transparent black, so unwritten texels never show old memory.
void gfx_clear_tile(const TexelTarget& target);
