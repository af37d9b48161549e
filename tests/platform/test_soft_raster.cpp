// The software rasteriser's rules: coverage with the top-left rule and half-pixel
// edges, point sampling, Gouraud colour, exact blending, culling and clipping.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "soft/soft_raster.h"

namespace {

// Vertex as draw_triangles reads it, with the stride given as sizeof(V): screen position, z, rhw,
// packed diffuse colour and texture coordinates.
struct V {
    float x, y, z, rhw;
    u32 diffuse;
    float u, v;
};
// Seven 4-byte fields with no padding make 28 bytes, and every draw passes sizeof(V) as the vertex
// stride.
static_assert(sizeof(V) == 28);

// The canvas is small enough that each test can check every pixel.
constexpr int kW = 16, kH = 12;
// Every canvas starts opaque black, and covered_columns counts any other value as drawn, so a quad
// drawn in this exact colour would read as uncovered.
constexpr u32 kBlack = 0xFF000000u;

// target() points into pixels, so the Canvas must outlive the target and pixels must not be
// resized while it is in use; clip_x0 and clip_y0 keep RasterTarget's own defaults.
struct Canvas {
    std::vector<u32> pixels = std::vector<u32>(kW * kH, kBlack);
    soft::RasterTarget target() {
        soft::RasterTarget t;
        t.pixels = pixels.data();
        t.width = kW;
        t.height = kH;
        t.clip_x1 = kW;
        t.clip_y1 = kH;
        return t;
    }
    // Row-major with no bounds check; callers keep x < kW and y < kH.
    u32 at(int x, int y) const { return pixels[y * kW + x]; }
};

// A quad TL, TR, BL, BR drawn as the game's two triangles.
void draw_quad(Canvas& c, const V q[4], const u32* texels = nullptr, soft::RasterState state = {},
               soft::RasterTarget* target = nullptr) {
    // TL, TR, BL then BR, BL, TR: both triangles wind the same way and share the TR–BL diagonal,
    // which the shared-diagonal test draws across.
    static const u16 indices[6] = {0, 1, 2, 3, 2, 1};
    // A caller's target replaces the canvas's own, so a test can narrow the clip or attach a
    // pending clear while still drawing into whatever pixels that target points at.
    soft::RasterTarget t = target != nullptr ? *target : c.target();
    // Four vertices and two triangles from the six indices.
    soft::draw_triangles(t, state, texels, q, sizeof(V), 4, indices, 2);
}

// Corners go in TL, TR, BL, BR order with (u0, v0) at the top left and (u1, v1) at the bottom
// right, z 0 and rhw 1; all four share one colour, which callers overwrite per corner to grade it.
void make_quad(V q[4], float l, float t, float r, float b, u32 colour, float u0 = 0, float v0 = 0, float u1 = 0,
               float v1 = 0) {
    q[0] = {l, t, 0, 1, colour, u0, v0};
    q[1] = {r, t, 0, 1, colour, u1, v0};
    q[2] = {l, b, 0, 1, colour, u0, v1};
    q[3] = {r, b, 0, 1, colour, u1, v1};
}

// Returns, in ascending order, the columns of row y that hold anything but kBlack.
std::vector<int> covered_columns(const Canvas& c, int y) {
    std::vector<int> xs;
    for (int x = 0; x < kW; ++x)
        if (c.at(x, y) != kBlack) xs.push_back(x);
    return xs;
}

// (2x + 255) / 510 is x / 255 rounded to nearest with halves up: 127 gives 0 and 128 gives 1;
// 65025 is 255 * 255, the largest product of two bytes.
TEST(SoftRaster, Div255IsRoundToNearestOverTheBlendRange) {
    for (u32 x = 0; x <= 65025; ++x) ASSERT_EQ(soft::div255(x), (2 * x + 255) / 510) << x;
    // Two lanes at once: neither lane disturbs the other.
    for (u32 x = 0; x <= 65025; x += 7)
        for (u32 y : {0u, 1u, 127u, 128u, 32512u, 65024u, 65025u}) {
            // Two 16-bit lanes packed into one word; the low lane takes its extremes 0 and 65025
            // so that a carry or borrow across lanes would show in the high one.
            u32 both = soft::div255_pair(x << 16 | y);
            ASSERT_EQ(both >> 16, soft::div255(x)) << x << " " << y;
            ASSERT_EQ(both & 0xFFFF, soft::div255(y)) << x << " " << y;
        }
}

// An empty expectation is written as x0 = x1 = 0, which no pixel satisfies.
struct CoverCase {
    const char* name;
    float l, t, r, b;
    int x0, x1, y0, y1;  // covered pixels [x0, x1) x [y0, y1)
};

// Pixel x has its centre at x itself: edges at -0.5 and 2.5 cover 0, 1 and 2, an edge at 1.0 takes
// pixel 1 when it is a left or top edge and drops it when it is a right or bottom edge, and 2.2 to
// 2.8 holds no centre at all.
TEST(SoftRaster, CoverageFollowsPixelCentresAndTheTopLeftRule) {
    const CoverCase cases[] = {
        {"half-pixel edges: one pixel per unit", -0.5f, -0.5f, 2.5f, 1.5f, 0, 3, 0, 2},
        {"edges through centres: left/top in, right/bottom out", 1.0f, 1.0f, 4.0f, 3.0f, 1, 4, 1, 3},
        {"edges just short of the centres", 1.1f, 1.1f, 3.9f, 2.9f, 2, 4, 2, 3},
        {"narrower than a pixel between centres", 2.2f, 2.2f, 2.8f, 5.0f, 0, 0, 0, 0},
        {"zero width", 3.0f, 0.0f, 3.0f, 5.0f, 0, 0, 0, 0},
    };
    // Every case runs under both settings of the global flag, which is set back to true at the end
    // for the tests after.
    for (bool fast : {true, false}) {
        soft::g_fast_rectangles = fast;
        for (const CoverCase& k : cases) {
            Canvas c;
            V q[4];
            make_quad(q, k.l, k.t, k.r, k.b, 0xFFFFFFFFu);
            draw_quad(c, q);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    bool want = x >= k.x0 && x < k.x1 && y >= k.y0 && y < k.y1;
                    ASSERT_EQ(c.at(x, y) != kBlack, want) << k.name << " fast=" << fast << " at " << x << "," << y;
                }
        }
    }
    soft::g_fast_rectangles = true;
}

TEST(SoftRaster, SharedDiagonalIsDrawnOnceSoBlendingStaysSingle) {
    // Half-transparent white over black: a pixel drawn twice would be 191, not 128.
    soft::g_fast_rectangles = false;
    Canvas c;
    V q[4];
    // Edges at -0.5 and 7.5 cover pixels 0 to 7 on both axes; with the flag off the quad is drawn
    // as two triangles meeting on the diagonal.
    make_quad(q, -0.5f, -0.5f, 7.5f, 7.5f, 0x80FFFFFFu);
    draw_quad(c, q);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(c.at(x, y), 0xFF808080u) << x << "," << y;
    soft::g_fast_rectangles = true;
}

TEST(SoftRaster, GeneralTriangleUsesTheSameFillRule) {
    // Two triangles of a fan that share an edge through pixel centres: each pixel once.
    soft::g_fast_rectangles = false;
    Canvas c;
    // A square 0 to 8 split as the fan 0-1-2, 0-2-3, whose shared edge 0–2 runs through the
    // centres (k, k); edges at 0 and 8 give pixels 0 to 7.
    V v[4] = {{0, 0, 0, 1, 0x80FFFFFFu, 0, 0}, {8, 0, 0, 1, 0x80FFFFFFu, 0, 0}, {8, 8, 0, 1, 0x80FFFFFFu, 0, 0},
              {0, 8, 0, 1, 0x80FFFFFFu, 0, 0}};
    const u16 idx[6] = {0, 1, 2, 0, 2, 3};
    soft::draw_triangles(c.target(), {}, nullptr, v, sizeof(V), 4, idx, 2);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            u32 want = x < 8 && y < 8 ? 0xFF808080u : kBlack;
            ASSERT_EQ(c.at(x, y), want) << x << "," << y;
        }
    soft::g_fast_rectangles = true;
}

// Texel (x, y) holds x in its red byte and y in its green byte, so a sampled pixel names its
// texel; under white diffuse t * 255 / 255 rounds back to t and the texel comes through unchanged.
std::vector<u32> gradient_texture() {
    std::vector<u32> t(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) t[y * 256 + x] = 0xFF000000u | static_cast<u32>(x) << 16 | static_cast<u32>(y) << 8;
    return t;
}

int texel_x(u32 p) { return (p >> 16) & 255; }
int texel_y(u32 p) { return (p >> 8) & 255; }

TEST(SoftRaster, PointSamplingMapsTexelsOneToOneAndScales) {
    std::vector<u32> tex = gradient_texture();
    for (bool fast : {true, false}) {
        soft::g_fast_rectangles = fast;
        // 1:1: screen columns 2..7 show texels 44..49, rows 1..3 texel rows 100..102.
        Canvas c;
        V q[4];
        make_quad(q, 1.5f, 0.5f, 7.5f, 3.5f, 0xFFFFFFFFu, 44 / 256.f, 100 / 256.f, 50 / 256.f, 103 / 256.f);
        draw_quad(c, q, tex.data());
        // Centre x lies (x - 1.5) / 6 of the way across, giving u = 42.5 + x texels, which floors
        // to 42 + x.
        for (int x = 2; x < 8; ++x) EXPECT_EQ(texel_x(c.at(x, 1)), 42 + x) << fast;
        for (int y = 1; y < 4; ++y) EXPECT_EQ(texel_y(c.at(4, y)), 99 + y) << fast;
        // 11 pixels from 10 texels (a blinds stripe): texel floor((i + 0.5) * 10 / 11).
        Canvas s;
        make_quad(q, -0.5f, -0.5f, 10.5f, 0.5f, 0xFFFFFFFFu, 3 / 256.f, 0, 13 / 256.f, 1 / 256.f);
        draw_quad(s, q, tex.data());
        // Pixel 0 gives 3 + 10 / 22 = 3 and pixel 10 gives 3 + 210 / 22 = 12.
        for (int i = 0; i < 11; ++i) EXPECT_EQ(texel_x(s.at(i, 0)), 3 + (2 * i + 1) * 10 / 22) << i << " " << fast;
        // A zero-width texel span shows its one texel column on every pixel.
        Canvas z;
        make_quad(q, -0.5f, -0.5f, 0.5f, 4.5f, 0xFFFFFFFFu, 200 / 256.f, 0, 200 / 256.f, 5 / 256.f);
        draw_quad(z, q, tex.data());
        for (int y = 0; y < 5; ++y) EXPECT_EQ(texel_x(z.at(0, y)), 200) << fast;
    }
    soft::g_fast_rectangles = true;
}

TEST(SoftRaster, ColourIsTexelTimesInterpolatedDiffuse) {
    std::vector<u32> tex(256 * 256, 0xFFC8C8C8u);  // grey 200
    for (bool fast : {true, false}) {
        soft::g_fast_rectangles = fast;
        Canvas c;
        V q[4];
        make_quad(q, -0.5f, -0.5f, 3.5f, 0.5f, 0xFF646464u, 0, 0, 4 / 256.f, 1 / 256.f);  // diffuse grey 100
        draw_quad(c, q, tex.data());
        EXPECT_EQ(c.at(0, 0), 0xFF4E4E4Eu) << "200 * 100 / 255 = 78";
        // Alpha 16 at the left edge, 200 at the right: pixel centres at 1/8, 3/8, 5/8, 7/8.
        // White over black shows the alpha as the grey level.
        Canvas g;
        make_quad(q, -0.5f, -0.5f, 3.5f, 0.5f, 0x10FFFFFFu);
        q[1].diffuse = q[3].diffuse = 0xC8FFFFFFu;
        draw_quad(g, q);
        // Alpha runs from 16 to 200: 16 + 184 * 1/8 = 39, then 85, 131 and 177 at 3/8, 5/8 and
        // 7/8.
        const u32 alphas[4] = {39, 85, 131, 177};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(g.at(i, 0) & 255, alphas[i]) << i << " fast=" << fast;
    }
    soft::g_fast_rectangles = true;
}

TEST(SoftRaster, BlendsSourceAlphaOverTheFrameExactly) {
    struct Case {
        u32 dst, src, want;
    } cases[] = {
        {0xFF000000u, 0x80FF0000u, 0xFF800000u},  // 255 * 128 / 255
        {0xFF0000FFu, 0x40FF0000u, 0xFF4000BFu},  // red 64, blue 255 * 191 / 255
        {0xFF123456u, 0x00FFFFFFu, 0xFF123456u},  // invisible
        {0xFF123456u, 0xFFABCDEFu, 0xFFABCDEFu},  // opaque
    };
    for (const Case& k : cases) {
        Canvas c;
        c.pixels.assign(c.pixels.size(), k.dst);
        V q[4];
        // Edges at -0.5 and 0.5 cover only pixel (0, 0).
        make_quad(q, -0.5f, -0.5f, 0.5f, 0.5f, k.src);
        draw_quad(c, q);
        EXPECT_EQ(c.at(0, 0), k.want) << std::hex << k.src;
    }
}

TEST(SoftRaster, CullsCounterClockwiseTrianglesByDefault) {
    V q[4];
    // Left 5.5 lies right of right 1.5, which mirrors x and flips both triangles' winding.
    make_quad(q, 5.5f, -0.5f, 1.5f, 3.5f, 0xFFFFFFFFu);  // mirrored: both triangles wind the other way
    Canvas culled;
    draw_quad(culled, q);
    EXPECT_TRUE(covered_columns(culled, 1).empty());
    soft::RasterState none;
    // Cull 1 draws either winding, and cull 2 drops the winding that draw_quad gives ordinary
    // quads.
    none.cull = 1;
    Canvas drawn;
    draw_quad(drawn, q, nullptr, none);
    // Edges at 1.5 and 5.5 hold the centres 2 to 5.
    EXPECT_EQ(covered_columns(drawn, 1), (std::vector<int>{2, 3, 4, 5}));
    soft::RasterState cw;
    cw.cull = 2;
    Canvas upright;
    make_quad(q, 1.5f, -0.5f, 5.5f, 3.5f, 0xFFFFFFFFu);
    draw_quad(upright, q, nullptr, cw);
    EXPECT_TRUE(covered_columns(upright, 1).empty()) << "clockwise culling drops the game's quads";
}

TEST(SoftRaster, ClipsToTheViewportAndNeverWritesOutside) {
    for (bool fast : {true, false}) {
        soft::g_fast_rectangles = fast;
        Canvas c;
        soft::RasterTarget t = c.target();
        t.clip_x0 = 2, t.clip_y0 = 3, t.clip_x1 = 10, t.clip_y1 = 7;
        V q[4];
        // The quad reaches far past the canvas on every side, so only the clip rectangle [2, 10) x
        // [3, 7) bounds the writes, and every pixel outside it must stay black.
        make_quad(q, -1000.5f, -1000.5f, 3000.5f, 2000.5f, 0xFFFFFFFFu);
        draw_quad(c, q, nullptr, {}, &t);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                bool inside = x >= 2 && x < 10 && y >= 3 && y < 7;
                ASSERT_EQ(c.at(x, y) == 0xFFFFFFFFu, inside) << x << "," << y << " fast=" << fast;
            }
    }
    soft::g_fast_rectangles = true;
}

TEST(SoftRaster, FastRectanglesGiveTheSamePixelsAsTriangles) {
    // A fixed seed repeats the same 1000 rounds on every run, so a failing round number can be
    // replayed.
    std::mt19937 rng(12345);
    std::vector<u32> tex(256 * 256), picture(256 * 256);
    for (u32& t : tex) t = rng();
    // Like a picture: clear and opaque stretches with partial texels between.
    u32 alpha = 0;
    for (u32& t : picture) {
        const u32 alphas[] = {0, 0, 1, 254, 255, 255, static_cast<u32>(rng() & 255)};
        if (rng() % 12 == 0) alpha = alphas[rng() % 7];
        t = alpha << 24 | (rng() & 0xFFFFFF);
    }
    // White and alpha-only diffuse are drawn by their own shortcuts.
    auto diffuse = [&rng]() -> u32 {
        switch (rng() % 4) {
        case 0: return 0xFFFFFFFFu;
        case 1: return (rng() & 0xFF000000u) | 0xFFFFFFu;
        default: return rng();
        }
    };
    // Quarter-pixel steps from -2 up to range - 2.25, so quads start off the canvas as well as on
    // it, with edges both on and between centres.
    auto coord = [&rng](int range) { return static_cast<float>(static_cast<int>(rng() % (range * 4)) - 8) / 4.0f; };
    for (int round = 0; round < 1000; ++round) {
        V q[4];
        float l = coord(kW), t = coord(kH);
        float r = l + 0.25f + static_cast<float>(rng() % 60) / 4.0f, b = t + 0.25f + static_cast<float>(rng() % 40) / 4.0f;
        float u0 = static_cast<float>(rng() % 256) / 256.f, v0 = static_cast<float>(rng() % 256) / 256.f;
        float u1 = u0 + static_cast<float>(rng() % 40) / 256.f, v1 = v0 + static_cast<float>(rng() % 40) / 256.f;
        if (round % 4 == 3) u1 = u0 + (r - l) / 256.f;  // one texel per pixel
        make_quad(q, l, t, r, b, diffuse(), u0, v0, u1, v1);
        // Even rounds grade along x; odd rounds grade along y, except those where round % 5 is 1,
        // which stay flat.
        if (round % 2 == 0) q[1].diffuse = q[3].diffuse = diffuse();  // graded along x
        else if (round % 5 != 1) q[2].diffuse = q[3].diffuse = diffuse();  // graded along y (else flat)
        // Rounds cycle through no texture, random texels and the picture with its runs of clear
        // and opaque texels.
        const u32* texels = round % 3 == 0 ? nullptr : round % 3 == 1 ? tex.data() : picture.data();
        soft::RasterState state;
        state.blend = round % 7 != 0;
        Canvas fast, slow;
        // A random frame, alpha included; both canvases start identical, and the whole canvases
        // are compared, so neither setting may touch a pixel the other leaves alone.
        for (u32& p : fast.pixels) p = rng();  // any frame, even one with alpha
        slow.pixels = fast.pixels;
        soft::g_fast_rectangles = true;
        draw_quad(fast, q, texels, state);
        soft::g_fast_rectangles = false;
        draw_quad(slow, q, texels, state);
        ASSERT_EQ(fast.pixels, slow.pixels) << "round " << round;
    }
    soft::g_fast_rectangles = true;
}

// Bit x of word x / 64 of row y: texel (x, y) is opaque.
std::vector<u64> opaque_mask(const std::vector<u32>& texels) {
    // 256 x 256 texels give 65536 bits, four words to a row; a bit is set only for alpha 255.
    std::vector<u64> mask(256 * 4, 0);
    for (size_t i = 0; i < texels.size(); ++i)
        if (texels[i] >> 24 == 255) mask[i / 64] |= 1ull << (i % 64);
    return mask;
}

// A clear left pending while opaque quads cover rows gives the pixels of a
// clear made first, whatever the frame held before.
TEST(SoftRaster, LazyClearGivesThePixelsOfAClearMadeFirst) {
    std::mt19937 rng(777);
    std::vector<u32> solid(256 * 256), picture(256 * 256);
    for (u32& t : solid) t = 0xFF000000u | (rng() & 0xFFFFFF);
    // Columns 0 to 99 are opaque, 100 to 149 clear, and the rest take random alpha.
    for (size_t i = 0; i < picture.size(); ++i)  // opaque columns with clear and soft ones between
        picture[i] = (i % 256 < 100 ? 255u : i % 256 < 150 ? 0u : rng() & 255) << 24 | (rng() & 0xFFFFFF);
    const std::vector<u64> solid_mask = opaque_mask(solid), picture_mask = opaque_mask(picture);
    constexpr u32 kClear = 0xFF204060u;
    auto coord = [&rng](int range) { return static_cast<float>(static_cast<int>(rng() % (range * 2)) - 2) / 2.0f; };
    // The eager canvas is cleared first; the lazy one starts as noise with all kH rows pending, so
    // a row neither covered nor settled would keep its noise and fail the comparison.
    for (int round = 0; round < 500; ++round) {
        Canvas eager, lazy;
        for (u32& p : eager.pixels) p = kClear;
        for (u32& p : lazy.pixels) p = rng();
        soft::PendingClear pending;
        soft::pending_clear_start(pending, kClear, kH);
        soft::RasterTarget lazy_target = lazy.target();
        lazy_target.pending = &pending;
        const int quads = 1 + static_cast<int>(rng() % 6);
        for (int k = 0; k < quads; ++k) {
            V q[4];
            float l = coord(kW), t = coord(kH);
            float r = l + 0.5f + static_cast<float>(rng() % 24) / 2.0f, b = t + 0.5f + static_cast<float>(rng() % 16) / 2.0f;
            float u0 = static_cast<float>(rng() % 200) / 256.f, v0 = static_cast<float>(rng() % 200) / 256.f;
            float u1 = rng() % 2 == 0 ? u0 + (r - l) / 256.f : u0 + static_cast<float>(rng() % 40) / 256.f;
            const u32 alphas[] = {255, 255, 128, 0};
            u32 colour = alphas[rng() % 4] << 24 | (rng() % 2 == 0 ? 0xFFFFFFu : rng() & 0xFFFFFF);
            make_quad(q, l, t, r, b, colour, u0, v0, u1, v0 + (b - t) / 256.f);
            if (rng() % 5 == 0) q[3].x += 1.5f;  // not a rectangle: the triangle path
            if (rng() % 6 == 0) q[1].diffuse = q[3].diffuse = 0xFFFFFFFFu;  // graded along x
            soft::RasterState state;
            state.blend = rng() % 6 != 0;
            const int kind = static_cast<int>(rng() % 3);
            const u32* texels = kind == 0 ? nullptr : kind == 1 ? solid.data() : picture.data();
            soft::RasterState lazy_state = state;
            // Only the lazy draw gets the opacity mask that matches its texture; untextured quads
            // get none.
            lazy_state.opaque_texels = kind == 0 ? nullptr : kind == 1 ? solid_mask.data() : picture_mask.data();
            draw_quad(eager, q, texels, state);
            draw_quad(lazy, q, texels, lazy_state, &lazy_target);
        }
        // Settling after the last quad writes the clear colour into whatever pending rows remain,
        // which must leave none pending.
        soft::pending_clear_settle_all(pending, lazy.pixels.data(), kW);
        ASSERT_EQ(lazy.pixels, eager.pixels) << "round " << round;
        EXPECT_EQ(pending.pending_rows, 0);
    }
}

TEST(SoftRaster, SkipsIndicesPastTheVertices) {
    Canvas c;
    V v[3] = {{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0}, {8, 0, 0, 1, 0xFFFFFFFFu, 0, 0}, {0, 8, 0, 1, 0xFFFFFFFFu, 0, 0}};
    // Index 7 lies past the three vertices, so the triangle is skipped and the canvas stays black.
    const u16 idx[3] = {0, 1, 7};
    soft::draw_triangles(c.target(), {}, nullptr, v, sizeof(V), 3, idx, 1);
    EXPECT_EQ(c.pixels, std::vector<u32>(kW * kH, kBlack));
}

}  // namespace
