// Tiled parts: window frames, bars and repeated tiles cut from a sheet.
#include "gfx/gfx_parts.h"

#include "gfx/gfx_sprites.h"
#include "plat_log.h"
#include "script/vm_game_state.h"

namespace {

// Walks the tiles in placing order (rows, then columns), calling visit for each.
template <class Visit>
bool walk_parts(int w, int h, int tile_w, int tile_h, int type, int fill, Visit visit) {
    if (type < PARTS_REPEAT || type > PARTS_FRAME || tile_w < 1 || tile_h < 1) return false;
    const int cols = (w + tile_w - 1) / tile_w, rows = (h + tile_h - 1) / tile_h;
    const int rest_w = w % tile_w, rest_h = h % tile_h;
    const bool slice_x = type == PARTS_COLUMNS || type == PARTS_FRAME;
    const bool slice_y = type == PARTS_ROWS || type == PARTS_FRAME;
    const int step_x = slice_x ? tile_w : 0, step_y = slice_y ? tile_h : 0;
    int py = 0, oy = 0;
    for (int r = 0; r < rows; ++r) {
        // The row before the last is shortened so that the last, full row ends exactly at h.
        const int row_h = (r == rows - 2 && rest_h > 0 && slice_y) ? h - tile_h - py : tile_h;
        int px = 0, ox = 0;
        for (int c = 0; c < cols; ++c) {
            const int col_w = (c == cols - 2 && rest_w > 0 && slice_x) ? w - tile_w - px : tile_w;
            const bool inside = type == PARTS_FRAME && fill == 0 && c > 0 && c < cols - 1 && r > 0 && r < rows - 1;
            visit(PartTile{static_cast<s16>(px), static_cast<s16>(py), static_cast<s16>(col_w), static_cast<s16>(row_h),
                           static_cast<s16>(ox), static_cast<s16>(oy), !inside});
            if (c == 0) ox += step_x;
            if (c == cols - 2) ox += step_x;
            px += col_w;
        }
        if (r == 0) oy += step_y;
        if (r == rows - 2) oy += step_y;
        py += row_h;
    }
    return true;
}

}  // namespace

int gfx_plan_parts(int w, int h, int tile_w, int tile_h, int type, int fill, PartTile* out, int max) {
    int count = 0;
    bool ok = walk_parts(w, h, tile_w, tile_h, type, fill, [&](const PartTile& tile) {
        if (count < max) out[count] = tile;
        ++count;
    });
    return ok ? count : -1;
}

void gfx_build_parts(int x, int y, int w, int h, int picture_slot, int src_x, int src_y, int tile_w, int tile_h,
                     int type, int fill) {
    if (type < PARTS_REPEAT || type > PARTS_FRAME) {
        plat_print(">>>>> error!! : not_type <<<<<\n");
        return;
    }
    walk_parts(w, h, tile_w, tile_h, type, fill, [&](const PartTile& tile) {
        u16& count = g_game_state.parts_count;
        // Past the 128th part there are no part sprites left: the tile is not placed.
        if (tile.placed && count < kPartsMax) {
            gfx_set_sprite(kPartsLastSprite - count, x + tile.x, y + tile.y, tile.w, tile.h, picture_slot,
                           src_x + tile.src_x, src_y + tile.src_y);
            count = static_cast<u16>(count + 1);
        }
        if (count >= kPartsMax) plat_print(">>>> Parts OVER!! <<<<\n");
    });
}

void gfx_hide_parts(int first, int end) {
    // Clamped to the sprites of the parts, 575 - first down to 575 - (end - 1).
    if (first < 0) first = 0;
    if (end > kPartsMax) end = kPartsMax;
    for (int k = first; k < end; ++k) g_sprites[kPartsLastSprite - k].active = 0;
}
