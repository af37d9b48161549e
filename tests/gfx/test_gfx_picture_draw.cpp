// The quads the picture drawers push: tile cutting, the soft edge's alphas,
// blinds and strips stripes.
#include "gfx/gfx_picture_draw.h"

#include "gfx/gfx_scene_fixture.h"

namespace {

// Builds sprites that draw from picture slot 4. Its shown and pending tile sets are filled in
// SetUp, and every test reads the pushed quads back through quads().
class PictureDraw : public GfxScene {
protected:
    // Returns an active, white-tinted sprite on slot 4 with the given rectangle and alpha. All
    // other fields are zeroed, so soft_edge_side, use_pending and param start at 0.
    Sprite sprite(int x, int y, int src_x, int src_y, int w, int h, int a = 255) {
        Sprite s = {};
        s.active = 1;
        s.x = static_cast<s16>(x), s.y = static_cast<s16>(y);
        s.src_x = static_cast<s16>(src_x), s.src_y = static_cast<s16>(src_y);
        s.w = static_cast<s16>(w), s.h = static_cast<s16>(h);
        s.a = static_cast<u8>(a), s.r = s.g = s.b = 255;
        s.picture_slot = 4;
        return s;
    }
    void SetUp() override {
        GfxScene::SetUp();
        fill_tiles(g_picture_slots[4].shown, 0);
        fill_tiles(g_picture_slots[4].pending, 6);
        capture();
    }
    // Gives the texture of shown tile i, so a quad's texture can be matched to the tile it should
    // sample.
    PlatTexture* shown(int i) const { return g_picture_slots[4].shown.tiles[i]; }
};

// Holds one expected quad: its screen rectangle, its texel rectangle inside one tile, and that
// tile's index.
struct Rect {
    float left, top, right, bottom, u0, v0, u1, v1;
    int tile;
};

// Tiles are 256 x 256, and a 640 x 480 picture is split into 3 columns by 2 rows, with tile index
// row * 3 + column. For example, source (300, 300) falls in tile 4 at texel 300 - 256 = 44. A
// source span 250..260 splits into 6 texels of tile 0 (250..256) and 4 texels of tile 1 (0..4).
TEST_F(PictureDraw, CutsTheSourceRectangleAtTileBoundaries) {
    struct Case {
        const char* name;
        int x, y, src_x, src_y, w, h;
        std::vector<Rect> want;
    } cases[] = {
        {"whole 640x480 picture", 0, 0, 0, 0, 640, 480,
         {{0, 0, 256, 256, 0, 0, 256, 256, 0}, {256, 0, 512, 256, 0, 0, 256, 256, 1},
          {512, 0, 640, 256, 0, 0, 128, 256, 2}, {0, 256, 256, 480, 0, 0, 256, 224, 3},
          {256, 256, 512, 480, 0, 0, 256, 224, 4}, {512, 256, 640, 480, 0, 0, 128, 224, 5}}},
        {"100x100 from (300,300)", 10, 20, 300, 300, 100, 100, {{10, 20, 110, 120, 44, 44, 144, 144, 4}}},
        {"inside one tile", 5, 6, 10, 20, 30, 40, {{5, 6, 35, 46, 10, 20, 40, 60, 0}}},
        {"across a column boundary", 0, 0, 250, 0, 10, 5,
         {{0, 0, 6, 5, 250, 0, 256, 5, 0}, {6, 0, 10, 5, 0, 0, 4, 5, 1}}},
        {"width 0", 0, 0, 0, 0, 0, 100, {}},
    };
    g_depth_counter = 0;  // earlier drawing in the process may have counted past z's 16 bits
    for (const Case& k : cases) {
        quads().clear();
        Sprite s = sprite(k.x, k.y, k.src_x, k.src_y, k.w, k.h);
        s32 depth = g_depth_counter;
        gfx_draw_picture_sprite(&s);
        // Every call advances the depth counter by exactly one, even for width 0 where no quad is
        // pushed.
        EXPECT_EQ(g_depth_counter, depth + 1) << k.name;
        ASSERT_EQ(quads().size(), k.want.size()) << k.name;
        for (size_t i = 0; i < k.want.size(); ++i) {
            const PushedQuad& q = quads()[i];
            const Rect& w = k.want[i];
            EXPECT_EQ(q.left(), w.left) << k.name << " " << i;
            EXPECT_EQ(q.top(), w.top) << k.name << " " << i;
            EXPECT_EQ(q.right(), w.right) << k.name << " " << i;
            EXPECT_EQ(q.bottom(), w.bottom) << k.name << " " << i;
            EXPECT_EQ(q.u0(), w.u0) << k.name << " " << i;
            EXPECT_EQ(q.v0(), w.v0) << k.name << " " << i;
            EXPECT_EQ(q.u1(), w.u1) << k.name << " " << i;
            EXPECT_EQ(q.v1(), w.v1) << k.name << " " << i;
            EXPECT_EQ(q.texture, shown(w.tile)) << k.name << " " << i;
            // All quads of one sprite share the depth the counter had before the call, scaled by
            // 1/65536.
            EXPECT_EQ(q.quad.v[0].z, static_cast<float>(depth) / 65536.0f);
        }
    }
}

// Slot 5 was never filled, and -1, 16 and 1000000 lie outside the slot table. In each case all
// four drawers push nothing and leave the depth counter alone. soft_edge_side is set so the wipe
// drawer takes its edge path.
TEST_F(PictureDraw, EmptySlotOrSlotOutsideTheTableDrawsNothing) {
    for (int slot : {5, -1, 16, 1000000}) {
        Sprite s = sprite(0, 0, 0, 0, 640, 480);
        s.picture_slot = slot;
        s32 depth = g_depth_counter;
        gfx_draw_picture_sprite(&s);
        s.soft_edge_side = 1;
        gfx_draw_picture_sprite_wipe(&s);
        gfx_draw_picture_sprite_blinds(&s);
        gfx_draw_picture_sprite_strips(&s);
        EXPECT_TRUE(quads().empty()) << slot;
        EXPECT_EQ(g_depth_counter, depth) << slot;
    }
}

// A released tile does not drop its quad. All six quads are still pushed, and the one for tile 5
// carries a null texture.
TEST_F(PictureDraw, MissingTileIsDrawnUntextured) {
    plat_texture_release(g_picture_slots[4].shown.tiles[5]);
    g_picture_slots[4].shown.tiles[5] = nullptr;
    Sprite s = sprite(0, 0, 0, 0, 640, 480);
    gfx_draw_picture_sprite(&s);
    ASSERT_EQ(quads().size(), 6u);
    EXPECT_EQ(quads()[5].texture, nullptr);
}

// A graded run along the edge's axis: [lo, hi) with alpha a0 at lo and a1 at hi.
struct Span {
    int lo, hi, a0, a1;
};

// Keeps the quads whose near edge across the band (left for vertical sides, top for horizontal
// ones) equals across_top. It records each quad's run along the edge, with the alpha of vertex 0
// and of vertex 2 (vertical) or vertex 1 (horizontal).
std::vector<Span> spans_along(const std::vector<PushedQuad>& quads, bool vertical, float across_top) {
    std::vector<Span> out;
    for (const PushedQuad& q : quads) {
        if ((vertical ? q.left() : q.top()) != across_top) continue;
        if (vertical)
            out.push_back({static_cast<int>(q.top()), static_cast<int>(q.bottom()), static_cast<int>(q.alpha(0)),
                           static_cast<int>(q.alpha(2))});
        else
            out.push_back({static_cast<int>(q.left()), static_cast<int>(q.right()), static_cast<int>(q.alpha(0)),
                           static_cast<int>(q.alpha(1))});
    }
    return out;
}

// Lets EXPECT_EQ compare vectors of Span and print the runs when they differ.
bool operator==(const Span& a, const Span& b) { return a.lo == b.lo && a.hi == b.hi && a.a0 == b.a0 && a.a1 == b.a1; }
std::ostream& operator<<(std::ostream& o, const Span& r) {
    return o << "[" << r.lo << "," << r.hi << ") " << r.a0 << "->" << r.a1;
}

// Sides 1 to 4 are right, left, bottom and top. The band is 32 pixels, with the sprite alpha on
// the inner side and 16 at the edge. For "top edge at 460", the band would run 460..492 but the
// picture ends at 480, so the ramp stops at 16 + 184 * 20 / 32 = 131. For "right edge at 270", the
// band 238..270 is cut at tile boundary 256, about 18/32 of the way along. Within a tile, the
// plain piece is pushed before the band piece, as the left-edge case shows.
TEST_F(PictureDraw, SoftEdgeAlphasFollowTheWorkedValues) {
    struct Case {
        const char* name;
        int side, x, y, src_x, src_y, w, h, a;
        std::vector<Span> top_row;  // runs of the first tile row (or first tile column for rows)
    } cases[] = {
        {"right edge at 270", 1, 0, 0, 0, 0, 270, 480, 200,
         {{0, 238, 200, 200}, {238, 256, 200, 96}, {256, 270, 97, 16}}},
        {"left edge at 500", 2, 500, 0, 500, 0, 140, 480, 200,
         {{500, 512, 16, 85}, {532, 640, 200, 200}, {512, 532, 85, 200}}},
        {"top edge at 460", 4, 0, 460, 0, 460, 640, 20, 200, {{460, 480, 16, 131}}},
        {"right edge at 288: band in column 1", 1, 0, 0, 0, 0, 288, 480, 200,
         {{0, 256, 200, 200}, {256, 288, 200, 16}}},
        {"right edge at 256: column 1 not drawn", 1, 0, 0, 0, 0, 256, 480, 200,
         {{0, 224, 200, 200}, {224, 256, 200, 16}}},
        {"right edge at 20: whole gradient in 20 pixels", 1, 0, 0, 0, 0, 20, 480, 200, {{0, 20, 200, 16}}},
        {"alpha 0: the edge is more opaque", 1, 0, 0, 0, 0, 100, 480, 0, {{0, 68, 0, 0}, {68, 100, 0, 16}}},
    };
    for (const Case& k : cases) {
        quads().clear();
        Sprite s = sprite(k.x, k.y, k.src_x, k.src_y, k.w, k.h, k.a);
        s.soft_edge_side = static_cast<s16>(k.side);
        gfx_draw_picture_sprite_wipe(&s);
        // For bottom and top sides the band runs down the picture, so runs are gathered down the
        // first tile column, which has left 0. For the other sides they are gathered along the
        // sprite's first row.
        bool vertical = k.side >= 3;
        float first_across = vertical ? 0.0f : static_cast<float>(k.y);
        EXPECT_EQ(spans_along(quads(), vertical, first_across), k.top_row) << k.name;
        if (!vertical) {
            // The band runs over the full height: the second tile row repeats the first.
            EXPECT_EQ(spans_along(quads(), false, 256.0f), k.top_row) << k.name << " (row 1)";
        }
    }
    // Bottom edge at 300: the band (rows 268..300) lies wholly in tile row 1, after the rest of that piece.
    quads().clear();
    // A bottom edge at 300 puts the band at 268..300, wholly inside tile row 1. The plain piece
    // 256..268 of that row comes first.
    Sprite s = sprite(0, 0, 0, 0, 640, 300, 200);
    s.soft_edge_side = 3;
    gfx_draw_picture_sprite_wipe(&s);
    EXPECT_EQ(spans_along(quads(), true, 0.0f),
              (std::vector<Span>{{0, 256, 200, 200}, {256, 268, 200, 200}, {268, 300, 200, 16}}));
}

// Sides 0, 5 and -1 are not edges. For each, the wipe drawer must push byte-for-byte the quads of
// the plain drawer. The depth counter is rewound in between so the z values can match.
TEST_F(PictureDraw, SoftEdgeOffSideDrawsThePlainQuads) {
    for (int side : {0, 5, -1}) {
        Sprite s = sprite(3, 4, 100, 50, 600, 400, 180);
        s.soft_edge_side = static_cast<s16>(side);
        quads().clear();
        s32 depth = g_depth_counter;
        gfx_draw_picture_sprite(&s);
        std::vector<PushedQuad> plain = quads();
        quads().clear();
        g_depth_counter = depth;
        gfx_draw_picture_sprite_wipe(&s);
        ASSERT_EQ(quads().size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i)
            EXPECT_EQ(std::memcmp(&quads()[i].quad, &plain[i].quad, sizeof(Quad)), 0) << side << " " << i;
    }
}

// param[0] is the stripe pitch, param[2] the progress and param[3] the orientation, and
// use_pending draws from the pending tiles. With t from the case name, each stripe is 2t + 1
// pixels centred at pitch / 2 and samples 2t texels. For pitch 16 and t 5 that is 3..14, and the
// next stripe starts at 16 + 3 = 19. Each of the 6 tiles gets 256 / pitch stripes, giving 96 or 48
// quads.
TEST_F(PictureDraw, BlindsStripesWidenFromTheirCentres) {
    struct Case {
        const char* name;
        int pitch, progress, orientation;
        int first_lo, first_hi, second_lo, texels;
        size_t count;
    } cases[] = {
        {"pitch 16, t 5", 16, 80, 0, 3, 14, 19, 10, 6 * 16},
        {"pitch 32, rows, t 7", 32, 115, 1, 9, 24, 41, 14, 6 * 8},
        {"t 0: one pixel, one texel column", 16, 15, 0, 8, 9, 24, 0, 6 * 16},
    };
    for (const Case& k : cases) {
        quads().clear();
        Sprite s = sprite(0, 0, 0, 0, 640, 480);
        s.use_pending = 1;
        s.param[0] = static_cast<s16>(k.pitch);
        s.param[2] = static_cast<s16>(k.progress);
        s.param[3] = static_cast<s16>(k.orientation);
        gfx_draw_picture_sprite_blinds(&s);
        ASSERT_EQ(quads().size(), k.count) << k.name;
        bool rows = k.orientation != 0;
        const PushedQuad& a = quads()[0];
        const PushedQuad& b = quads()[1];
        EXPECT_EQ(rows ? a.top() : a.left(), k.first_lo) << k.name;
        EXPECT_EQ(rows ? a.bottom() : a.right(), k.first_hi) << k.name;
        EXPECT_EQ(rows ? b.top() : b.left(), k.second_lo) << k.name;
        EXPECT_EQ((rows ? a.v1() - a.v0() : a.u1() - a.u0()), k.texels) << k.name;
        EXPECT_EQ(rows ? a.u0() : a.v0(), 0.0f) << k.name;
        EXPECT_EQ(a.texture, g_picture_slots[4].pending.tiles[0]) << k.name;
    }
    // Stripes of tile column 2 run on past the screen's right edge.
    const PushedQuad& last_top_row = quads()[2 * 16 + 15];
    EXPECT_EQ(last_top_row.left(), 512 + 8 + 15 * 16);
}

// param[0] 32 gives strips 32 pixels wide, and g_strip_progress 256 means an entry is fully open.
// Orientation 0 gives 640 / 32 = 20 strips in each of 2 tile rows (40 quads). Orientation 2 gives
// 480 / 32 = 15 strips in each of 3 tile columns (45 quads).
TEST_F(PictureDraw, StripsCoverTheScreenOnlyWhereOpen) {
    auto draw = [this](int orientation) {
        quads().clear();
        Sprite s = sprite(0, 0, 0, 0, 640, 480);
        s.use_pending = 1;
        s.param[0] = 32;
        s.param[3] = static_cast<s16>(orientation);
        gfx_draw_picture_sprite_strips(&s);
    };
    // All open: vertical strips tile columns 0..639 without a gap, in both tile rows.
    std::fill(std::begin(g_strip_progress), std::end(g_strip_progress), u16{256});
    draw(0);
    ASSERT_EQ(quads().size(), 40u);
    std::vector<int> covered(640, 0);
    for (const PushedQuad& q : quads())
        if (q.top() == 0)
            for (int x = static_cast<int>(q.left()); x < static_cast<int>(q.right()); ++x) ++covered[x];
    for (int x = 0; x < 640; ++x) ASSERT_EQ(covered[x], 1) << x;
    draw(2);
    ASSERT_EQ(quads().size(), 45u);
    std::vector<int> rows(480, 0);
    for (const PushedQuad& q : quads())
        if (q.left() == 0)
            for (int y = static_cast<int>(q.top()); y < static_cast<int>(q.bottom()); ++y) ++rows[y];
    for (int y = 0; y < 480; ++y) ASSERT_EQ(rows[y], 1) << y;
    // Only entry 19 open: columns 608..639, in both tile rows.
    std::fill(std::begin(g_strip_progress), std::end(g_strip_progress), u16{0});
    g_strip_progress[19] = 256;
    draw(0);
    int open = 0;
    for (const PushedQuad& q : quads()) {
        if (q.right() == q.left()) continue;
        ++open;
        EXPECT_EQ(q.left(), 608);
        EXPECT_EQ(q.right(), 640);
        EXPECT_EQ(q.u0(), 96);
    }
    EXPECT_EQ(open, 2);
}

}  // namespace
