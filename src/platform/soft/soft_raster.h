// The software rasteriser: indexed triangle lists of pre-transformed
// vertices into an ARGB frame, with the fixed pipeline the game uses
// (texel x diffuse, point sampling, source-alpha blending, culling).
//
// Rules: pixel centres at integer coordinates; a pixel is drawn when its
// centre lies inside the triangle, or on a top or left edge; texel = floor of
// the interpolated u*256 (v*256) at the pixel centre, wrapped to the texture;
// diffuse is interpolated linearly (rounded to nearest). All arithmetic is
// integer (positions in 1/16 pixel), so every run gives the same pixels.
// The target keeps no alpha: written pixels are opaque.
#pragma once

#include "plat_types.h"
#include "soft/soft_pending_clear.h"

namespace soft {

struct RasterTarget {
    u32* pixels = nullptr;  // width * height ARGB, rows top to bottom
    int width = 0, height = 0;
    int clip_x0 = 0, clip_y0 = 0, clip_x1 = 0, clip_y1 = 0;  // drawn pixels: [x0, x1) x [y0, y1)
    PendingClear* pending = nullptr;  // a lazy clear of pixels (height rows), or null
};

struct RasterState {
    bool blend = true;  // source alpha / inverse source alpha
    u32 cull = 3;       // 1 none, 2 clockwise, 3 counter-clockwise (on screen)
    // Per texel row, 4 words: bit x set where texel x is opaque (alpha 255); null: not known.
    const u64* opaque_texels = nullptr;
};

// texels: 256x256 ARGB or null (untextured: the diffuse colour alone).
// Vertices: f32 x, y, z, rhw; u32 diffuse; f32 u, v at stride bytes apart.
// Indices at or past vertex_count are skipped.
void draw_triangles(const RasterTarget& target, const RasterState& state, const u32* texels,
                    const void* vertices, u32 stride, u32 vertex_count, const u16* indices,
                    u32 triangle_count);

// Quads whose two triangles form an axis-aligned rectangle are drawn by a
// faster path with the same pixels; tests switch it off to compare.
extern bool g_fast_rectangles;

// round(x / 255) for 0 <= x <= 65535 (exact).
inline u32 div255(u32 x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// round(x / 255) in each of two 16-bit lanes (bits 0-15 and 16-31), each lane
// at most 65,025: the same result as div255 per lane.
inline u32 div255_pair(u32 x) {
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

}  // namespace soft
