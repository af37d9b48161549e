// The software rasteriser: triangles by edge functions, axis-aligned quads by
// a faster path that yields the same pixels.
#include "soft/soft_raster.h"

#include "soft/soft_spans.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace soft {

bool g_fast_rectangles = true;

namespace {

using s128 = __int128;

constexpr s64 kSub = 16;                      // sub-pixel steps per pixel
constexpr double kTexelScale = 256.0 * 65536.0;  // u*256 with 16 fraction bits
constexpr s64 kTexelOne = 65536;
constexpr double kPositionLimit = 1 << 20;       // pixels; keeps products inside 128 bits
constexpr int kMaxSpan = 4096;

struct Vert {
    s64 x = 0, y = 0;  // 1/16 pixel
    s64 u = 0, v = 0;  // texels, 16 fraction bits
    s32 c[4] = {};     // a, r, g, b
};

template <class T>
T floor_div(T n, T d) {  // d > 0
    T q = n / d;
    if (n % d != 0 && n < 0) --q;
    return q;
}

s64 to_fixed(float f, double scale, double limit) {
    double d = static_cast<double>(f);
    if (!std::isfinite(d)) return 0;
    d = std::clamp(d, -limit, limit);
    // Round to nearest even, as llrint in the default rounding mode, without a library call.
    return static_cast<s64>(_mm_cvtsd_si64(_mm_set_sd(d * scale)));
}

Vert load(const u8* base, u32 stride, u32 index) {
    const u8* p = base + static_cast<size_t>(index) * stride;
    float x, y, u, v;
    u32 diffuse;
    std::memcpy(&x, p, 4);
    std::memcpy(&y, p + 4, 4);
    std::memcpy(&diffuse, p + 16, 4);
    std::memcpy(&u, p + 20, 4);
    std::memcpy(&v, p + 24, 4);
    Vert out;
    out.x = to_fixed(x, kSub, kPositionLimit);
    out.y = to_fixed(y, kSub, kPositionLimit);
    out.u = to_fixed(u, kTexelScale, 256.0);
    out.v = to_fixed(v, kTexelScale, 256.0);
    out.c[0] = static_cast<s32>(diffuse >> 24);
    out.c[1] = static_cast<s32>((diffuse >> 16) & 255);
    out.c[2] = static_cast<s32>((diffuse >> 8) & 255);
    out.c[3] = static_cast<s32>(diffuse & 255);
    return out;
}

u32 pack(const s32 c[4]) {
    return static_cast<u32>(c[0]) << 24 | static_cast<u32>(c[1]) << 16 | static_cast<u32>(c[2]) << 8 |
           static_cast<u32>(c[3]);
}

// Texel times diffuse, per channel.
inline u32 shade(u32 texel, u32 diffuse) {
    if (diffuse == 0xFFFFFFFFu) return texel;
    u32 rb = div255_pair(((texel >> 16) & 255) * ((diffuse >> 16) & 255) << 16 | (texel & 255) * (diffuse & 255));
    u32 ag = div255_pair((texel >> 24) * (diffuse >> 24) << 16 | ((texel >> 8) & 255) * ((diffuse >> 8) & 255));
    return ag << 8 | rb;
}

// The back buffer is in the desktop's format, which keeps no alpha: every
// written pixel is opaque.
inline void put(u32& dst, u32 src, bool blend) {
    u32 sa = src >> 24;
    if (!blend || sa == 255) {
        dst = src | 0xFF000000u;
        return;
    }
    if (sa == 0) return;
    u32 ia = 255 - sa;
    u32 d = dst;
    u32 rb = div255_pair((src & 0x00FF00FFu) * sa + (d & 0x00FF00FFu) * ia);
    u32 g = div255(((src >> 8) & 255) * sa + ((d >> 8) & 255) * ia);
    dst = 0xFF000000u | rb | g << 8;
}

inline u32 sample(const u32* texels, s64 tu, s64 tv) {
    if (texels == nullptr) return 0xFFFFFFFFu;
    return texels[(tv & 255) * 256 + (tu & 255)];
}

s32 round_channel(s128 numerator, s128 denominator) {  // round(n / d), d > 0, to 0..255
    s128 value = floor_div<s128>(2 * numerator + denominator, 2 * denominator);
    return static_cast<s32>(std::clamp<s128>(value, 0, 255));
}

struct Edge {
    s64 dx, dy, ox, oy;
    bool inclusive;  // top or left edge
    s64 at(s64 px, s64 py) const { return dx * (py - oy) - dy * (px - ox); }
    bool covers(s64 e) const { return e > 0 || (e == 0 && inclusive); }
};

Edge make_edge(const Vert& p, const Vert& q) {
    Edge e{q.x - p.x, q.y - p.y, p.x, p.y, false};
    e.inclusive = e.dy < 0 || (e.dy == 0 && e.dx > 0);
    return e;
}

void draw_triangle(const RasterTarget& t, const RasterState& st, const u32* texels, Vert a, Vert b, Vert c) {
    s64 area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area == 0) return;
    // area > 0: clockwise on screen (y grows downwards).
    if (area < 0) {
        if (st.cull == 3) return;
        std::swap(b, c);
        area = -area;
    } else if (st.cull == 2) {
        return;
    }
    s64 min_x = std::min({a.x, b.x, c.x}), max_x = std::max({a.x, b.x, c.x});
    s64 min_y = std::min({a.y, b.y, c.y}), max_y = std::max({a.y, b.y, c.y});
    s64 x0 = std::max<s64>(t.clip_x0, -floor_div<s64>(-min_x, kSub));
    s64 x1 = std::min<s64>(t.clip_x1 - 1, floor_div<s64>(max_x, kSub));
    s64 y0 = std::max<s64>(t.clip_y0, -floor_div<s64>(-min_y, kSub));
    s64 y1 = std::min<s64>(t.clip_y1 - 1, floor_div<s64>(max_y, kSub));
    if (t.pending != nullptr)
        for (s64 y = y0; y <= y1; ++y) pending_clear_settle_row(*t.pending, t.pixels, t.width, static_cast<int>(y));
    Edge ebc = make_edge(b, c), eca = make_edge(c, a), eab = make_edge(a, b);
    s128 texel_den = static_cast<s128>(area) * kTexelOne;
    for (s64 y = y0; y <= y1; ++y) {
        u32* row = t.pixels + y * t.width;
        for (s64 x = x0; x <= x1; ++x) {
            s64 px = x * kSub, py = y * kSub;
            s64 wa = ebc.at(px, py), wb = eca.at(px, py), wc = eab.at(px, py);
            if (!ebc.covers(wa) || !eca.covers(wb) || !eab.covers(wc)) continue;
            s64 tu = static_cast<s64>(floor_div<s128>(
                static_cast<s128>(wa) * a.u + static_cast<s128>(wb) * b.u + static_cast<s128>(wc) * c.u, texel_den));
            s64 tv = static_cast<s64>(floor_div<s128>(
                static_cast<s128>(wa) * a.v + static_cast<s128>(wb) * b.v + static_cast<s128>(wc) * c.v, texel_den));
            s32 col[4];
            for (int k = 0; k < 4; ++k)
                col[k] = round_channel(static_cast<s128>(wa) * a.c[k] + static_cast<s128>(wb) * b.c[k] +
                                           static_cast<s128>(wc) * c.c[k],
                                       area);
            put(row[x], shade(sample(texels, tu, tv), pack(col)), st.blend);
        }
    }
}

bool same_colour(const Vert& p, const Vert& q) { return std::equal(p.c, p.c + 4, q.c); }

// Value at 1/16-pixel position p of the linear function that is f0 at p0 and f1 at p0 + d.
s64 texel_at(s64 p, s64 p0, s64 d, s64 f0, s64 f1) {
    return floor_div<s64>(f0 * d + (p - p0) * (f1 - f0), d * kTexelOne);
}

u32 colour_at(s64 p, s64 p0, s64 d, const Vert& v0, const Vert& v1) {
    // Channels are at most 255 and spans at most 2^25 steps: 64 bits hold every product.
    s32 c[4];
    for (int k = 0; k < 4; ++k) {
        s64 value = floor_div<s64>(2 * (v0.c[k] * d + (p - p0) * (v1.c[k] - v0.c[k])) + d, 2 * d);
        c[k] = static_cast<s32>(std::clamp<s64>(value, 0, 255));
    }
    return pack(c);
}

// Texels [first, first + n) of a texel row (first + n <= 256) are all opaque.
bool texels_opaque(const u64* row_mask, int first, int n) {
    for (int x = first, end = first + n; x < end;) {
        const int word = x >> 6, bit = x & 63, take = std::min(64 - bit, end - x);
        const u64 want = (take == 64 ? ~0ull : ((1ull << take) - 1)) << bit;
        if ((row_mask[word] & want) != want) return false;
        x += take;
    }
    return true;
}

bool colours_opaque(const u32* colours, int n) {
    for (int i = 0; i < n; ++i)
        if (colours[i] >> 24 != 255) return false;
    return true;
}

// The row's texels in column order: read in place when they are consecutive,
// else gathered into out.
const u32* row_texels(u32* out, const u32* texel_row, const s32* columns, int n, bool contiguous) {
    if (contiguous) return texel_row + columns[0];
    for (int i = 0; i < n; ++i) out[i] = texel_row[columns[i]];
    return out;
}

// Where an upright rectangle lands and what each of its columns and rows takes.
struct RectangleSpans {
    const Vert* tl = nullptr;
    const Vert* tr = nullptr;
    const Vert* bl = nullptr;
    s64 x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // the pixels drawn: [x0, x1) x [y0, y1)
    int n = 0;                           // pixels per row
    bool along_x = false, along_y = false;  // colours vary along x only / y only (both: one colour)
    bool unit_v = false;                 // each next row reads the next texel row
    s64 first_v = 0;                     // texel v of row y0
    bool contiguous = false;             // each texel row is read as one run from column_texel[0]
    s32 column_texel[kMaxSpan];          // texel u per column (only [0] when contiguous)
    u32 column_colour[kMaxSpan];         // diffuse per column when colours vary along x

    s64 texel_v(s64 y) const {
        const s64 dy = bl->y - tl->y;
        return (unit_v ? first_v + (y - y0) : texel_at(y * kSub, tl->y, dy, tl->v, bl->v)) & 255;
    }
    u32 row_diffuse(s64 y) const {  // when colours vary along y (or not at all)
        return along_x ? pack(tl->c) : colour_at(y * kSub, tl->y, bl->y - tl->y, *tl, *bl);
    }
};

enum class Shape { not_rectangle, nothing_drawn, rectangle };

// A quad top-left, top-right, bottom-left, bottom-right drawn as the two
// triangles (tl, tr, bl) and (br, bl, tr). When it is an upright rectangle
// whose texture coordinates and colours each vary along one axis only, every
// pixel's values are those of one linear function in x (or y), so they are
// computed per column and row.
Shape plan_rectangle(const RasterTarget& t, const RasterState& st, const Vert q[4], RectangleSpans& r) {
    const Vert &tl = q[0], &tr = q[1], &bl = q[2], &br = q[3];
    if (tl.y != tr.y || bl.y != br.y || tl.x != bl.x || tr.x != br.x) return Shape::not_rectangle;
    if (tl.x >= tr.x || tl.y >= bl.y) return Shape::not_rectangle;
    if (tl.u != bl.u || tr.u != br.u || tl.v != tr.v || bl.v != br.v) return Shape::not_rectangle;
    r.along_x = same_colour(tl, bl) && same_colour(tr, br);
    r.along_y = same_colour(tl, tr) && same_colour(bl, br);
    if (!r.along_x && !r.along_y) return Shape::not_rectangle;
    if (st.cull == 2) return Shape::nothing_drawn;  // both triangles wind clockwise
    // Centres on the left and top edges are inside, on the right and bottom edges outside.
    r.x0 = std::max<s64>(t.clip_x0, -floor_div<s64>(-tl.x, kSub));
    r.x1 = std::min<s64>(t.clip_x1, -floor_div<s64>(-tr.x, kSub));
    r.y0 = std::max<s64>(t.clip_y0, -floor_div<s64>(-tl.y, kSub));
    r.y1 = std::min<s64>(t.clip_y1, -floor_div<s64>(-bl.y, kSub));
    if (r.x0 >= r.x1 || r.y0 >= r.y1) return Shape::nothing_drawn;
    if (r.x1 - r.x0 > kMaxSpan) return Shape::not_rectangle;
    r.tl = &tl;
    r.tr = &tr;
    r.bl = &bl;
    r.n = static_cast<int>(r.x1 - r.x0);
    const s64 dx = tr.x - tl.x, dy = bl.y - tl.y;
    // One texel per pixel (the common 1:1 mapping): each next texel is the one after.
    const bool unit_u = (tr.u - tl.u) * kSub == dx * kTexelOne;
    r.unit_v = (bl.v - tl.v) * kSub == dy * kTexelOne;
    r.first_v = texel_at(r.y0 * kSub, tl.y, dy, tl.v, bl.v);
    const s64 first_u = texel_at(r.x0 * kSub, tl.x, dx, tl.u, tr.u);
    // 1:1 mappings that do not wrap read each texel row as one run from its first column.
    r.contiguous = unit_u && (first_u & 255) + r.n <= 256;
    r.column_texel[0] = static_cast<s32>(first_u & 255);
    if (!r.contiguous) {
        for (s64 x = r.x0; x < r.x1; ++x) {
            s64 u = unit_u ? first_u + (x - r.x0) : texel_at(x * kSub, tl.x, dx, tl.u, tr.u);
            r.column_texel[x - r.x0] = static_cast<s32>(u & 255);
        }
        // Other mappings that step one texel at a time read runs as well.
        r.contiguous = true;
        for (int i = 1; i < r.n && r.contiguous; ++i) r.contiguous = r.column_texel[i] == r.column_texel[0] + i;
    }
    if (!r.along_y)
        for (s64 x = r.x0; x < r.x1; ++x) r.column_colour[x - r.x0] = colour_at(x * kSub, tl.x, dx, tl, tr);
    return Shape::rectangle;
}

// Rows of the rectangle that still hold a lazy clear: covered where every pixel
// is written opaque (what the clear would leave there does not matter), else
// settled. Each row is done on its own, so doing them before the drawing
// leaves the same pixels.
void settle_pending_rows(const RasterTarget& t, const RasterState& st, const u32* texels, const RectangleSpans& r) {
    if (t.pending == nullptr || t.pending->pending_rows == 0) return;
    const bool column_colours_opaque = !r.along_y && colours_opaque(r.column_colour, r.n);
    for (s64 y = r.y0; y < r.y1; ++y) {
        if (!row_pending(t.pending, static_cast<int>(y))) continue;
        const bool opaque =
            !st.blend ||
            ((r.along_y ? r.row_diffuse(y) >> 24 == 255 : column_colours_opaque) &&
             (texels == nullptr || (r.contiguous && st.opaque_texels != nullptr &&
                                    texels_opaque(st.opaque_texels + r.texel_v(y) * 4, r.column_texel[0], r.n))));
        if (opaque)
            pending_clear_cover(*t.pending, t.pixels, t.width, static_cast<int>(y), static_cast<int>(r.x0),
                                static_cast<int>(r.x1));
        else pending_clear_settle_row(*t.pending, t.pixels, t.width, static_cast<int>(y));
    }
}

// One colour over runs of texels, blended (pictures, glyphs, particles: most
// of a frame): the rows go to the spans together.
void draw_one_colour_runs(const RasterTarget& t, const u32* texels, const RectangleSpans& r) {
    constexpr int kRowsAtOnce = 64;
    const u32* rows[kRowsAtOnce];
    const u32 diffuse = pack(r.tl->c);
    for (s64 y = r.y0; y < r.y1;) {
        const int count = static_cast<int>(std::min<s64>(kRowsAtOnce, r.y1 - y));
        for (int i = 0; i < count; ++i) rows[i] = texels + r.texel_v(y + i) * 256 + r.column_texel[0];
        shade_blend_rows(t.pixels + y * t.width + r.x0, t.width, rows, count, r.n, diffuse);
        y += count;
    }
}

// Any other rectangle, row by row: graded colours, gathered texels, no texture, no blending.
void draw_rows(const RasterTarget& t, const RasterState& st, const u32* texels, const RectangleSpans& r) {
    const int n = r.n;
    u32 shaded[kMaxSpan];  // one row's texels times diffuse, before they are written
    for (s64 y = r.y0; y < r.y1; ++y) {
        u32* row = t.pixels + y * t.width + r.x0;
        const u32* texel_row = texels != nullptr ? texels + r.texel_v(y) * 256 : nullptr;
        const u32* source = shaded;
        if (!r.along_y) {  // colour graded along x (soft edges): a colour per column
            if (texel_row == nullptr) source = r.column_colour;  // white texels: the colours alone
            else
                shade_graded_span(shaded, row_texels(shaded, texel_row, r.column_texel, n, r.contiguous),
                                  r.column_colour, n);
        } else {
            const u32 diffuse = r.row_diffuse(y);
            if (texel_row == nullptr) {
                fill_span(row, n, diffuse, st.blend);
                continue;
            }
            source = row_texels(shaded, texel_row, r.column_texel, n, r.contiguous);
            if (diffuse != 0xFFFFFFFFu) {  // white leaves every texel as it is
                shade_span(shaded, source, diffuse, n);
                source = shaded;
            }
        }
        if (st.blend) blend_span(row, source, n);
        else copy_span(row, source, n);
    }
}

// False: not such a rectangle (drawn as two triangles instead).
bool draw_rectangle(const RasterTarget& t, const RasterState& st, const u32* texels, const Vert q[4]) {
    RectangleSpans r;
    const Shape shape = plan_rectangle(t, st, q, r);
    if (shape != Shape::rectangle) return shape == Shape::nothing_drawn;
    settle_pending_rows(t, st, texels, r);
    if (r.along_x && r.along_y && texels != nullptr && r.contiguous && st.blend) draw_one_colour_runs(t, texels, r);
    else draw_rows(t, st, texels, r);
    return true;
}

}  // namespace

void draw_triangles(const RasterTarget& target, const RasterState& state, const u32* texels,
                    const void* vertices, u32 stride, u32 vertex_count, const u16* indices,
                    u32 triangle_count) {
    const u8* base = static_cast<const u8*>(vertices);
    for (u32 i = 0; i < triangle_count; ++i) {
        const u16* tri = indices + 3 * i;
        if (g_fast_rectangles && i + 1 < triangle_count) {
            const u16* next = tri + 3;
            u32 b = tri[0];
            if (tri[1] == b + 1 && tri[2] == b + 2 && next[0] == b + 3 && next[1] == b + 2 && next[2] == b + 1 &&
                b + 3 < vertex_count) {
                Vert quad[4] = {load(base, stride, b), load(base, stride, b + 1), load(base, stride, b + 2),
                                load(base, stride, b + 3)};
                if (draw_rectangle(target, state, texels, quad)) {
                    ++i;
                    continue;
                }
            }
        }
        if (tri[0] >= vertex_count || tri[1] >= vertex_count || tri[2] >= vertex_count) continue;
        draw_triangle(target, state, texels, load(base, stride, tri[0]), load(base, stride, tri[1]),
                      load(base, stride, tri[2]));
    }
}

}  // namespace soft
