// Tiled parts: a rectangle of any size built from tiles of a picture, one sprite per tile.
#pragma once

#include "plat_types.h"

constexpr int kPartsFirstSprite = 448;
constexpr int kPartsLastSprite = 575;  // the k-th part placed is sprite 575 - k
constexpr int kPartsMax = 128;

// How the sheet's tiles are repeated.
enum PartsType : int {
    PARTS_REPEAT = 0,   // one tile in both directions
    PARTS_ROWS = 1,     // top, middle, bottom tiles stacked in the sheet, repeated across
    PARTS_COLUMNS = 2,  // left, middle, right tiles side by side, repeated down
    PARTS_FRAME = 3,    // a 3x3 frame: corners, edges, centre
};

// One tile of a parts layout, relative to the layout's origin and source.
struct PartTile {
    s16 x, y, w, h;         // screen offset and size
    s16 src_x, src_y;       // source offset in the sheet
    bool placed;            // false for the inside of an unfilled frame
};

// Lays out the tiles in placing order; stores up to max of them and returns how
// many there are in all (-1 for an unknown type or a tile size below 1).
int gfx_plan_parts(int w, int h, int tile_w, int tile_h, int type, int fill, PartTile* out, int max);

void gfx_build_parts(int x, int y, int w, int h, int picture_slot, int src_x, int src_y, int tile_w, int tile_h,
                     int type, int fill);
void gfx_hide_parts(int first, int end);
