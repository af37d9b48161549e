// The frame: draw order of the ranges, the batch's runs, the repaint, and
// golden frames of small scenes made from tile-coded test textures.
#include <climits>

#include "gfx/gfx_anims.h"
#include "gfx/gfx_picture_draw.h"
#include "gfx/gfx_render.h"
#include "input/inp_keys.h"
#include "gfx/gfx_scene_fixture.h"

namespace {

class FrameRender : public GfxScene {
protected:
    void box(int n, int x, int y, int w, int h, u8 tag) {
        gfx_set_sprite(n, x, y, w, h, 0, 0, 0);
        gfx_make_fill_sprite(n);
        gfx_set_sprite_argb(n, 255, tag, 0, 0);
    }
};

u64 frame_hash(const std::vector<u32>& frame) {
    u64 h = 1469598103934665603ull;
    for (u32 p : frame) {
        h ^= p & 0xFFFFFFu;
        h *= 1099511628211ull;
    }
    return h;
}

TEST_F(FrameRender, EmptyFrameIsBlackAndStillPresented) {
    int before = headless_window_info().frames_presented;
    gfx_render_frame();
    EXPECT_EQ(headless_window_info().frames_presented, before + 1);
    std::vector<u32> shown = headless_last_frame();
    for (size_t i = 0; i < shown.size(); ++i) ASSERT_EQ(shown[i], 0xFF000000u) << i % 640 << "," << i / 640;
}

TEST_F(FrameRender, RangesAreDrawnInTheirFixedOrderAnd653Never) {
    // One box per range boundary; the red channel tags the sprite.
    const int sprites[] = {0, 63, 383, 64, 384, 447, 448, 575, 576, 639, 640, 652, 653, 654, 655, 759, 760, 864};
    u8 tag = 1;
    int tag_of[kSpriteCount] = {};
    for (int n : sprites) {
        tag_of[n] = tag;
        box(n, 0, 0, 4, 4, tag++);
    }
    capture();
    gfx_render_frame();
    std::vector<int> order;
    for (const PushedQuad& q : quads()) {
        int t = static_cast<int>((q.quad.v[0].diffuse >> 16) & 255);
        for (int n : sprites)
            if (tag_of[n] == t) order.push_back(n);
    }
    // The glyph drawer's sprites 383..64 come between the front-end screens and the top layer.
    EXPECT_EQ(order,
              (std::vector<int>{654, 864, 760, 652, 640, 759, 655, 575, 448, 639, 576, 447, 384, 383, 64, 63, 0}));
    EXPECT_EQ(pixel(1, 1), 0xFF000000u | static_cast<u32>(tag_of[0]) << 16) << "sprite 0 on top";
}

TEST_F(FrameRender, LowerNumbersLieOnTopWithinARange) {
    box(641, 0, 0, 10, 10, 41);
    box(640, 5, 5, 10, 10, 40);
    box(400, 8, 8, 4, 4, 99);  // a front-end sprite covers the characters
    gfx_render_frame();
    EXPECT_EQ(pixel(2, 2), 0xFF290000u);
    EXPECT_EQ(pixel(6, 6), 0xFF280000u);
    EXPECT_EQ(pixel(9, 9), 0xFF630000u);
}

TEST_F(FrameRender, BatchRunsEndAtTextureChangesAndNeverOverflow) {
    PlatTexture* tex = make_tile(0);
    Quad q = {};
    gfx_quad_set_position(&q, 0, 0, 0, 1, 1);
    gfx_push_quad(&q, tex);
    EXPECT_EQ(g_batch_texture, tex);
    EXPECT_EQ(g_quad_vertex_count, 4);
    gfx_push_quad(&q, nullptr);  // untextured: a new run
    EXPECT_EQ(g_batch_texture, nullptr);
    EXPECT_EQ(g_quad_vertex_count, 4);
    gfx_push_quad(&q, nullptr);  // shares the run
    EXPECT_EQ(g_quad_vertex_count, 8);
    EXPECT_EQ(g_quad_index_count, 12);
    EXPECT_EQ(g_quad_indices[6], 4);
    EXPECT_EQ(g_quad_indices[11], 5);
    gfx_flush_quads();
    EXPECT_EQ(g_quad_vertex_count, 0);
    // More quads on one texture than the batch holds: drawn in two runs, all of them.
    plat_device_clear(g_device, PLAT_CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    for (int i = 0; i < kBatchQuads + 100; ++i) {
        int x = i % 640, y = i / 640;
        for (int v = 0; v < 4; ++v) gfx_quad_set_color(v, &q, 255, 255, 255, 255);
        gfx_quad_set_position(&q, 0, x, y, x + 1, y + 1);
        gfx_quad_set_uv(&q, 0, 0, 1, 1);
        gfx_push_quad(&q, tex);
        ASSERT_LE(g_quad_vertex_count, kBatchVertices);
    }
    gfx_flush_quads();
    EXPECT_EQ(pixel((kBatchQuads + 99) % 640, (kBatchQuads + 99) / 640), tile_texel(0, 0, 0));
    EXPECT_EQ(pixel(0, 0), tile_texel(0, 0, 0));
    plat_texture_release(tex);
}

TEST_F(FrameRender, DepthCounterWrapsAndKeepsZInRange) {
    g_depth_counter = INT_MAX;
    capture();
    Sprite s = {};
    s.w = s.h = 1;
    gfx_draw_fill_sprite(&s);
    EXPECT_EQ(g_depth_counter, INT_MIN);
    gfx_draw_fill_sprite(&s);
    for (const PushedQuad& q : quads()) {
        EXPECT_GE(q.quad.v[0].z, 0.0f);
        EXPECT_LT(q.quad.v[0].z, 1.0f);
    }
    gfx_flush_quads();
}

TEST_F(FrameRender, RepaintPresentsTheLastFrameWithoutDrawing) {
    box(400, 0, 0, 10, 10, 200);
    gfx_render_frame();
    std::vector<u32> shown = headless_last_frame();
    const int presented = headless_window_info().frames_presented;
    // What a repaint must not draw: a changed sprite and any quad.
    g_sprites[400].r = 1;
    capture();
    gfx_present_again();
    EXPECT_TRUE(quads().empty());
    EXPECT_EQ(headless_window_info().frames_presented, presented + 1);
    EXPECT_EQ(headless_last_frame(), shown);
    EXPECT_EQ(g_sprites[400].r, 1);
}

// The frame step draws a scene standing still once, then presents it again
// undrawn, until anything the drawing reads changes.
TEST_F(FrameRender, AStillSceneIsDrawnOnceUntilWhatItShowsChanges) {
    box(400, 0, 0, 10, 10, 200);
    g_sprites[400].glyph_delay = 0;
    struct Change {
        const char* what;
        void (*apply)();
    } changes[] = {
        {"a sprite moves", [] { gfx_move_sprite(400, 20, 0); }},
        {"a sprite's colour", [] { gfx_set_sprite_argb(400, 255, 90, 0, 0); }},
        {"a texture's texels", [] {
             PlatTexture* t = plat_device_create_texture(g_device, 256, 256, 1, 0, PLAT_FMT_A8R8G8B8, PLAT_POOL_MANAGED);
             plat_texture_release(t);
         }},
        {"a key goes down", [] { g_key_state[DIK_F5] = 0x80; }},
        {"an animation slot", [] { g_anim_slots[3].x = 7; }},
        {"a picture slot", [] { g_picture_slots[2].shown.cols = 1; }},
    };
    EXPECT_TRUE(gfx_render_changed_frame());
    for (const Change& c : changes) {
        gfx_render_changed_frame();
        ASSERT_FALSE(gfx_render_changed_frame()) << "the scene stands still before " << c.what;
        c.apply();
        const int presented = headless_window_info().frames_presented;
        EXPECT_TRUE(gfx_render_changed_frame()) << c.what;
        std::vector<u32> drawn = headless_last_frame();
        EXPECT_FALSE(gfx_render_changed_frame()) << c.what;
        EXPECT_EQ(headless_window_info().frames_presented, presented + 2) << "every frame is presented";
        EXPECT_EQ(headless_last_frame(), drawn) << c.what;
        gfx_render_frame();
        EXPECT_EQ(headless_last_frame(), drawn) << c.what << ": the frame as drawn anew";
    }
    g_key_state[DIK_F5] = 0;
    g_anim_slots[3] = AnimSlot{};
    g_picture_slots[2].shown.cols = 0;
}

// Drawing that moves the scene on (a glyph's delay, its fade-in) is drawn every frame until it rests.
TEST_F(FrameRender, AFrameWhoseDrawingChangesTheSceneIsDrawnAgain) {
    gfx_set_sprite(kSpriteFirstGlyph, 0, 0, 24, 24, 0, 0, 0);
    g_sprites[kSpriteFirstGlyph].a = 0;
    g_sprites[kSpriteFirstGlyph].glyph_delay = 3;
    int drawn = 0;
    while (gfx_render_changed_frame()) ASSERT_LT(++drawn, 40);
    EXPECT_EQ(drawn, 3 + 16 + 1) << "three frames of delay, sixteen of fade-in, one that changed nothing";
    EXPECT_EQ(g_sprites[kSpriteFirstGlyph].a, 255);
    gfx_clear_sprite(kSpriteFirstGlyph);
}

// Golden frames: scenes of tile-coded pictures. The hashes hold the frames as
// they came out when the hashes were taken, so they catch any change, not a
// frame that was wrong then. Pixels worked out by hand are checked for the
// plain background and, at other moments than the hashed frames, for the wipe
// right and the blinds (WipeAndBlindsPixelsMidWay).
class GoldenFrame : public FrameRender {
protected:
    void SetUp() override {
        FrameRender::SetUp();
        fill_tiles(g_picture_slots[4].shown, 0);
        fill_tiles(g_picture_slots[4].pending, 6);
        gfx_set_sprite(654, 0, 0, 640, 480, 4, 0, 0);
    }
};

TEST_F(GoldenFrame, PlainBackgroundMapsTexelsOneToOne) {
    gfx_render_frame();  // the waiting pending picture is flipped in first
    EXPECT_EQ(g_picture_slots[4].pending.tiles[0], nullptr);
    fill_tiles(g_picture_slots[4].pending, 0);
    gfx_render_frame();
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; x += 5)
            ASSERT_EQ(pixel(x, y), tile_texel((y / 256) * 3 + x / 256, x % 256, y % 256)) << x << "," << y;
}

struct GoldenCase {
    const char* name;
    void (*arrange)();
    u64 hash;
};

TEST_F(GoldenFrame, TransitionsMidWayAreBitExactAcrossRuns) {
    const GoldenCase cases[] = {
        {"character over background, clipped", [] {
             gfx_set_sprite(644, 500, 300, 300, 300, 4, 100, 100);
             gfx_set_sprite_argb(644, 128, 255, 128, 64);
         }, 0x75afd87174970d93ull},
        {"wipe right", [] { gfx_start_wipe_x(654, 1000, 0, 640); }, 0x19be93759cef9483ull},
        {"wipe left", [] { gfx_start_wipe_x(654, 1000, 640, 0); }, 0x616b5e6dbf22c283ull},
        {"wipe down", [] { gfx_start_wipe_y(654, 1000, 0, 480); }, 0x2eab70eea5506883ull},
        {"wipe up", [] { gfx_start_wipe_y(654, 1000, 480, 0); }, 0xdb5becd399023b83ull},
        {"blinds", [] { gfx_start_blinds(654, 0, 16, 1000); }, 0x9ebcd7c8fac2c383ull},
        {"strips", [] { gfx_start_strips(654, 1, 0, 1000); }, 0x5f37210f75a7ed83ull},
        {"crossfade", [] { gfx_start_crossfade(654, 1000); }, 0x46bca64f65e84383ull},
        {"fade to black", [] {
             gfx_set_sprite(0, 0, 0, 640, 480, 0, 0, 0);
             gfx_make_fill_sprite(0);
             gfx_start_fill_fade(0, 1000, 0, 255);
         }, 0xdbe89bb29d90cb83ull},
    };
    for (const GoldenCase& k : cases) {
        u64 hashes[2];
        for (u64& h : hashes) {
            gfx_clear_all_sprites();
            for (int s : {4}) gfx_release_picture_slot(s);
            fill_tiles(g_picture_slots[4].shown, 0);
            fill_tiles(g_picture_slots[4].pending, 6);
            gfx_set_sprite(654, 0, 0, 640, 480, 4, 0, 0);
            k.arrange();
            for (int f = 0; f < 20; ++f) gfx_render_frame();
            h = frame_hash(frame());
        }
        EXPECT_EQ(hashes[0], hashes[1]) << k.name;
        if (k.hash != 0) {
            EXPECT_EQ(hashes[0], k.hash) << k.name;
        }
    }
}

TEST_F(GoldenFrame, WipeAndBlindsPixelsMidWay) {
    gfx_start_wipe_x(654, 1000, 0, 640);  // step 10
    for (int f = 0; f < 28; ++f) gfx_render_frame();  // last frame drawn at progress 270
    // New picture left of the band, old right of the edge, graded in between.
    EXPECT_EQ(pixel(100, 10), tile_texel(6, 100, 10));
    EXPECT_EQ(pixel(300, 300), tile_texel(4, 300 - 256, 300 - 256));
    EXPECT_EQ(pixel(100, 300), tile_texel(9, 100, 300 - 256));
    // Column 269: alpha on (97 at 256 -> 16 at 270) at centre 13.5/14: 97 - 81 * 13.5 / 14 = 18.9 -> 19.
    u32 n = tile_texel(7, 269 - 256, 10), o = tile_texel(1, 269 - 256, 10);
    auto mix = [](u32 a, u32 b, u32 al, int sh) {
        return ((((a >> sh) & 255) * al + ((b >> sh) & 255) * (255 - al) + 127) / 255) << sh;
    };
    u32 want = 0xFF000000u | mix(n, o, 19, 16) | mix(n, o, 19, 8) | mix(n, o, 19, 0);
    EXPECT_EQ(pixel(269, 10), want);
    // Blinds at pitch 16, progress 80 (t = 5): columns 3..13 new, 14..18 old.
    gfx_clear_all_sprites();
    gfx_release_picture_slot(4);
    fill_tiles(g_picture_slots[4].shown, 0);
    fill_tiles(g_picture_slots[4].pending, 6);
    gfx_set_sprite(654, 0, 0, 640, 480, 4, 0, 0);
    gfx_start_blinds(654, 0, 16, 267);  // 16 frames: step 16
    for (int f = 0; f < 6; ++f) gfx_render_frame();  // progress 0, 16, ..., 80
    EXPECT_EQ(pixel(2, 40), tile_texel(0, 2, 40));
    EXPECT_EQ(pixel(3, 40) & 0xFF, tile_texel(6, 0, 0) & 0xFF);
    EXPECT_EQ(pixel(13, 40) & 0xFF, tile_texel(6, 0, 0) & 0xFF);
    EXPECT_EQ(pixel(14, 40), tile_texel(0, 14, 40));
}

}  // namespace
