// Picture sprites cut at the 256x256 tile boundaries, plainly or with a
// 32-pixel soft edge whose alpha falls towards the edge.
#include "gfx/gfx_picture_draw.h"

#include <algorithm>

#include "gfx/gfx_picture_slots.h"
#include "gfx/gfx_quad_batch.h"
#include "gfx/gfx_sprites.h"

namespace {

constexpr int kTile = 256;
constexpr int kBand = 32;
constexpr int kEdgeAlpha = 16;

// One tile piece of the source rectangle, in picture coordinates.
struct Piece {
    int c, r;
    int x0, x1, y0, y1;
};

// Pieces in the order (0,0), (1,0), (2,0), (0,1), (1,1), (2,1); count returned.
int cut_pieces(const Sprite* s, Piece out[6]) {
    int sx = s->src_x, sy = s->src_y, ex = s->src_x + s->w, ey = s->src_y + s->h;
    bool col[3] = {sx < 256, sx < 512 && ex > 256, ex > 512};
    bool row[2] = {sy < 256, ey > 256};
    int n = 0;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (!col[c] || !row[r]) continue;
            out[n++] = Piece{c, r, std::max(sx, kTile * c), std::min(ex, kTile * c + kTile), std::max(sy, kTile * r),
                             std::min(ey, kTile * r + kTile)};
        }
    }
    return n;
}

// Pushes picture columns [x0, x1) and rows [y0, y1) of the piece's tile.
void push_part(const Sprite* s, const TileSet* set, const Piece& p, int x0, int x1, int y0, int y1, Quad& quad) {
    if (x1 <= x0 || y1 <= y0) return;
    int left = s->x + x0 - s->src_x, top = s->y + y0 - s->src_y;
    gfx_quad_set_position(&quad, g_depth_counter, left, top, left + (x1 - x0), top + (y1 - y0));
    gfx_quad_set_uv(&quad, x0 - kTile * p.c, y0 - kTile * p.r, x1 - x0, y1 - y0);
    gfx_push_quad(&quad, set->tiles[p.r * 3 + p.c]);
}

void set_all_colours(Quad& quad, const Sprite* s, int a) {
    for (int i = 0; i < 4; ++i) gfx_quad_set_color(i, &quad, s->r, s->g, s->b, a);
}

// A graded part along the edge's axis: alpha a0 at the low end, a1 at the high end.
void push_graded(const Sprite* s, const TileSet* set, const Piece& p, bool vertical, int lo, int hi, int a0, int a1,
                 Quad& quad) {
    // Columns (sides 1, 2): left vertices 0 and 2; rows (sides 3, 4): top vertices 0 and 1.
    int first_low = 0, second_low = vertical ? 1 : 2, first_high = vertical ? 2 : 1, second_high = 3;
    gfx_quad_set_color(first_low, &quad, s->r, s->g, s->b, a0);
    gfx_quad_set_color(second_low, &quad, s->r, s->g, s->b, a0);
    gfx_quad_set_color(first_high, &quad, s->r, s->g, s->b, a1);
    gfx_quad_set_color(second_high, &quad, s->r, s->g, s->b, a1);
    if (vertical) push_part(s, set, p, p.x0, p.x1, lo, hi, quad);
    else push_part(s, set, p, lo, hi, p.y0, p.y1, quad);
}

void push_solid(const Sprite* s, const TileSet* set, const Piece& p, bool vertical, int lo, int hi, int a, Quad& quad) {
    push_graded(s, set, p, vertical, lo, hi, a, a, quad);
}

// One piece with a soft edge along the axis (vertical: rows).
void draw_soft_piece(const Sprite* s, const TileSet* set, const Piece& p, int side, Quad& quad) {
    const int A = s->a;
    const bool vertical = side == 3 || side == 4;
    const bool edge_high = side == 1 || side == 3;  // edge at the rectangle's far end
    const int src = vertical ? s->src_y : s->src_x;
    const int size = vertical ? s->h : s->w;
    const int p0 = vertical ? p.y0 : p.x0, p1 = vertical ? p.y1 : p.x1;
    const int edge = edge_high ? src + size : src;
    const int room = edge_high ? size : src + size - edge;  // pixels from the edge to the rectangle's other end
    if (room < kBand) {
        // The band reaches past the rectangle: the gradient within what exists.
        int far;
        if (edge_high || side == 2) far = A;
        else far = A - ((kBand - (p1 - p0)) * (A - kEdgeAlpha)) / kBand;
        if (edge_high) push_graded(s, set, p, vertical, p0, p1, A, kEdgeAlpha, quad);
        else push_graded(s, set, p, vertical, p0, p1, kEdgeAlpha, far, quad);
        return;
    }
    const int b0 = edge_high ? edge - kBand : edge, b1 = edge_high ? edge : edge + kBand;
    const int inner = edge_high ? b0 : b1;
    const int o0 = std::max(p0, b0), o1 = std::min(p1, b1);
    if (o0 >= o1) {  // no overlap
        push_solid(s, set, p, vertical, p0, p1, A, quad);
        return;
    }
    const bool holds_inner = edge_high ? p0 <= inner : inner <= p1;
    const bool holds_edge = edge_high ? edge <= p1 : p0 <= edge;
    // The rest of the piece lies on the inner side of the band.
    if (holds_inner) {
        if (edge_high) push_solid(s, set, p, vertical, p0, b0, A, quad);
        else push_solid(s, set, p, vertical, b1, p1, A, quad);
    }
    if (holds_inner && holds_edge) {
        if (edge_high) push_graded(s, set, p, vertical, b0, b1, A, kEdgeAlpha, quad);
        else push_graded(s, set, p, vertical, b0, b1, kEdgeAlpha, A, quad);
        return;
    }
    if (holds_inner) {  // a tile boundary cuts the band at distance d from the edge
        int cut = edge_high ? p1 : p0;
        int d = edge_high ? edge - cut : cut - edge;
        int at_cut = kEdgeAlpha + (d * (A - kEdgeAlpha)) / kBand;
        if (edge_high) push_graded(s, set, p, vertical, b0, cut, A, at_cut, quad);
        else push_graded(s, set, p, vertical, cut, b1, at_cut, A, quad);
        return;
    }
    // The piece holding the edge lies wholly inside the band.
    int cut = edge_high ? p0 : p1;
    int d = edge_high ? edge - cut : cut - edge;
    int at_cut = A - ((kBand - d) * (A - kEdgeAlpha)) / kBand;
    if (edge_high) push_graded(s, set, p, vertical, cut, edge, at_cut, kEdgeAlpha, quad);
    else push_graded(s, set, p, vertical, edge, cut, kEdgeAlpha, at_cut, quad);
}

}  // namespace

const TileSet* gfx_sprite_tile_set(const Sprite* s) {
    if (s->picture_slot < 0 || s->picture_slot >= kPictureSlotCount) return nullptr;
    const PictureSlot& slot = g_picture_slots[s->picture_slot];
    const TileSet* set = s->use_pending != 0 ? &slot.pending : &slot.shown;
    return set->tiles[0] != nullptr ? set : nullptr;
}

void gfx_draw_picture_sprite(const Sprite* s) {
    const TileSet* set = gfx_sprite_tile_set(s);
    if (set == nullptr) return;
    Quad quad = {};
    set_all_colours(quad, s, s->a);
    Piece pieces[6];
    int n = cut_pieces(s, pieces);
    for (int i = 0; i < n; ++i) push_part(s, set, pieces[i], pieces[i].x0, pieces[i].x1, pieces[i].y0, pieces[i].y1, quad);
    gfx_advance_depth();
}

void gfx_draw_picture_sprite_wipe(const Sprite* s) {
    int side = s->soft_edge_side;
    if (side < 1 || side > 4) {
        gfx_draw_picture_sprite(s);
        return;
    }
    const TileSet* set = gfx_sprite_tile_set(s);
    if (set == nullptr) return;
    Quad quad = {};
    set_all_colours(quad, s, s->a);
    Piece pieces[6];
    int n = cut_pieces(s, pieces);
    for (int i = 0; i < n; ++i) {
        const Piece& p = pieces[i];
        if (p.x1 <= p.x0 || p.y1 <= p.y0) continue;
        draw_soft_piece(s, set, p, side, quad);
    }
    gfx_advance_depth();
}

namespace {

// Stripes of blinds and strips: along the stripe axis in picture coordinates
// taken as screen coordinates; across it, the tile piece as in the plain drawer.
void push_stripe(const Sprite* s, const TileSet* set, const Piece& p, bool rows, int screen0, int screen1,
                 int texel0, int texel1, Quad& quad) {
    int k = rows ? p.r : p.c;
    PlatTexture* texture = set->tiles[p.r * 3 + p.c];
    if (!rows) {
        int top = s->y + p.y0 - s->src_y;
        gfx_quad_set_position(&quad, g_depth_counter, screen0, top, screen1, top + (p.y1 - p.y0));
        gfx_quad_set_uv(&quad, texel0 - kTile * k, p.y0 - kTile * p.r, texel1 - texel0, p.y1 - p.y0);
    } else {
        int left = s->x + p.x0 - s->src_x;
        gfx_quad_set_position(&quad, g_depth_counter, left, screen0, left + (p.x1 - p.x0), screen1);
        gfx_quad_set_uv(&quad, p.x0 - kTile * p.c, texel0 - kTile * k, p.x1 - p.x0, texel1 - texel0);
    }
    gfx_push_quad(&quad, texture);
}

}  // namespace

void gfx_draw_picture_sprite_blinds(const Sprite* s) {
    const TileSet* set = gfx_sprite_tile_set(s);
    if (set == nullptr) return;
    Quad quad = {};
    set_all_colours(quad, s, s->a);
    const int pitch = std::max<int>(16, s->param[0]);  // the starter keeps it a multiple of 16
    const int t = s->param[2] >> 4;
    const bool rows = s->param[3] != 0;
    Piece pieces[6];
    int n = cut_pieces(s, pieces);
    for (int i = 0; i < n; ++i) {
        const Piece& p = pieces[i];
        int k = rows ? p.r : p.c;
        for (int j = 0; j < kTile / pitch; ++j) {
            int centre = kTile * k + pitch / 2 + j * pitch;
            push_stripe(s, set, p, rows, centre - t, centre + t + 1, centre - t, centre + t, quad);
        }
    }
    gfx_advance_depth();
}

void gfx_draw_picture_sprite_strips(const Sprite* s) {
    const TileSet* set = gfx_sprite_tile_set(s);
    if (set == nullptr) return;
    Quad quad = {};
    set_all_colours(quad, s, s->a);
    const int pitch = std::max<int>(16, s->param[0]);
    const bool rows = s->param[3] == 2 || s->param[3] == 3;
    Piece pieces[6];
    int n = cut_pieces(s, pieces);
    for (int i = 0; i < n; ++i) {
        const Piece& p = pieces[i];
        int k = rows ? p.r : p.c;
        // The screen's last tile holds 128 columns (or 224 rows).
        int span = !rows && k == 2 ? 128 : rows && k == 1 ? 224 : kTile;
        for (int j = 0; j < span / pitch; ++j) {
            int entry = 8 * k + j;
            if (entry >= kStripCount) break;  // only pitch 32 fits the table
            int centre = kTile * k + pitch / 2 + j * pitch;
            int half = g_strip_progress[entry] >> 4;
            push_stripe(s, set, p, rows, centre - half, centre + half, centre - half, centre + half, quad);
        }
    }
    gfx_advance_depth();
}
