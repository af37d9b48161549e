// Background changes with their transitions, the black-out, the fades, the scene
// clear, the colour filters and the screen effects, frame by frame on a stage.
#include <set>

#include "gfx/gfx_picture_slots.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_quad_batch.h"
#include "input/inp_keys.h"
#include "script/stage_fixture.h"
#include "script/vm_background.h"
#include "script/vm_char_slots.h"
#include "script/vm_slot_records.h"

using namespace vt_test;

namespace {

// Frames (by g_frame_count while drawing) in which a white full-screen box was drawn.
std::set<u32>& white_frames() {
    static std::set<u32> frames;
    return frames;
}
void note_white_box(const Quad& quad, PlatTexture* texture) {
    if (texture == nullptr && quad.v[0].diffuse == 0xFFFFFFFFu && quad.v[3].x > 600 && quad.v[3].y > 400)
        white_frames().insert(g_frame_count);
}

std::vector<u8> overlay_picture(u8 red, u8 green, u8 blue, u8 alpha) {
    vt_tools::RgbaImage image = solid_image(768, 512, {red, green, blue, alpha});
    return vt_tools::encode_tx(image, 1);
}

class Stage : public StageScene {
protected:
    void SetUp() override {
        StageScene::SetUp();
        add_picture(30, solid_tx(640, 480, {0, 0, 200, 255}));
        add_picture(31, solid_tx(640, 480, {200, 200, 0, 255}));
        // A whole 3 x 2 grid: a missing tile would be drawn as a white box.
        vt_tools::RgbaImage character = solid_image(768, 512, {0, 0, 0, 0});
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                u8* p = &character.rgba[(static_cast<size_t>(y) * 768 + x) * 4];
                p[0] = 200, p[1] = 40, p[2] = 40, p[3] = 255;
            }
        add_picture(10, vt_tools::encode_tx(character, 4));
        add_picture(20, solid_tx(256, 256, {40, 200, 40, 255}));
        vt_tools::AnimFile anim;
        anim.base = {10, 20, 0, 0, 100, 200};
        anim.tracks[0].push_back({5, {30, 40, 200, 0, 16, 16}});
        add_anim(20, anim);
        add_picture(60029, overlay_picture(255, 255, 255, 255));
        add_picture(60102, overlay_picture(255, 0, 0, 128));
        add_picture(60003, solid_tx(768, 512, {1, 2, 3, 255}, 4));  // not an indexed picture
        add_picture(60004, vt_tools::encode_tx(solid_image(256, 256, {1, 2, 3, 255}), 1));  // not 3 x 2 tiles
    }
    void TearDown() override {
        g_quad_capture = nullptr;
        StageScene::TearDown();
    }
    bool loaded_since_last_frame(int slot) const { return g_picture_slots[slot].pending.tiles[0] != nullptr; }
    // Starts the stage with Ctrl held from the first frame on.
    void hold_ctrl() {
        std::vector<HeadlessEvent> events;
        std::string error;
        ASSERT_TRUE(headless_parse_journal("1 key down LCONTROL\n", events, error)) << error;
        start(events, HeadlessDeviceConfig{});
        gfx_clear_anims();
    }
};

TEST_F(Stage, BackgroundRecordsMakeRepeatsNoOpsButTheCharactersAlwaysGo) {
    struct Case {
        const char* second;  // after "bg 30", a character and a frame
        bool loads;          // a picture waits in the pending set (a transition would have flipped it)
        u32 frames;
        u8 filter;
    } cases[] = {
        {"bg 30", false, 0, 0},
        {"bg 30, sel 200", false, 0, 0},
        {"bg 30, sel 207, 1000", false, 0, 0},
        {"filter_grey\nbg 30", true, 0, 1},
        {"filter_grey\nbg_noplates 30, sel 200", false, 20, 1},  // reloaded grey and crossfaded
        {"bg 31", true, 0, 0},
    };
    for (const Case& c : cases) {
        run_game("bg 30\nchar1 10\nwait 17");
        ASSERT_EQ(vm_recorded_picture(1), 10);
        u32 frames = run_more(c.second);
        EXPECT_EQ(loaded_since_last_frame(kBackgroundPictureSlot), c.loads) << c.second;
        EXPECT_EQ(frames, c.frames) << c.second;
        EXPECT_EQ(vm_recorded_filter(kBackgroundPictureSlot), c.filter) << c.second;
        EXPECT_EQ(vm_recorded_picture(1), 0) << c.second;
        EXPECT_EQ(g_sprites[644].active, 0) << c.second;
        EXPECT_EQ(g_sprites[654].active, 1) << c.second;
    }
}

TEST_F(Stage, EveryTransitionRunsOnTheBackgroundAndTheCommandWaitsForIt) {
    struct Case {
        const char* line;  // after "bg 30"
        SpriteKind kind;
        u32 frames;
    } cases[] = {
        {"bg 31", SPRITE_PICTURE, 0},
        {"bg 31, sel 200", SPRITE_CROSSFADE, 20},
        {"bg 31, sel 207", SPRITE_WIPE_X, 20},  // 300 ms: 18 frames, 19 steps of 35 pixels and the end
        {"bg 31, sel 207, 10", SPRITE_WIPE_X, 2},  // raised to 17 ms: one frame and the end
        {"bg 31, sel 208", SPRITE_WIPE_X, 20},
        {"bg 31, sel 209", SPRITE_WIPE_Y, 20},
        {"bg 31, sel 210", SPRITE_WIPE_Y, 20},
        {"bg 31, sel 230", SPRITE_BLINDS, 11},
        {"bg 31, sel 231", SPRITE_BLINDS, 11},
        {"bg 31, sel 232", SPRITE_BLINDS, 11},
        {"bg 31, sel 233", SPRITE_BLINDS, 11},
        {"bg 31, sel 234", SPRITE_STRIPS, 30},
        {"bg 31, sel 235", SPRITE_STRIPS, 30},
        {"bg 31, sel 236", SPRITE_STRIPS, 25},
        {"bg 31, sel 237", SPRITE_STRIPS, 25},
        {"bg 31, sel 211", SPRITE_PICTURE, 0},  // not in the table: a cut
    };
    for (const Case& c : cases) {
        run_game("bg 30\nwait 17");
        u32 frames = run_more(c.line);
        EXPECT_EQ(g_sprites[654].kind, c.kind) << c.line;
        EXPECT_EQ(g_sprites[654].effect_running, 0) << c.line;
        EXPECT_EQ(frames, c.frames) << c.line;
        EXPECT_EQ(vm_recorded_picture(kBackgroundPictureSlot), 31) << c.line;
        step(1);
        EXPECT_EQ(rgb(320, 240), 0xC8C800u) << c.line << ": the new background";
    }
}

TEST_F(Stage, FadesAndScreenEffectsTakeTheirFrames) {
    struct Case {
        const char* line;
        u32 frames;
    } cases[] = {
        {"fade_in", 32},  // 30 frames of 8 alpha steps each
        {"fade_in 17", 1},
        {"fade_out", 32},
        {"screen_effect 221", 6},  // 3 frames on, 3 off
        {"screen_effect 221, 0", 6},
        {"screen_effect 221, 2", 12},
        {"screen_effect 221, 1, 100", 12},
        {"screen_effect 221, 1, 5", 2},
        {"screen_effect 222", 12},  // 4 steps of 3 frames
        {"screen_effect 222, 3, 0", 18},
        {"screen_effect 223", 36},  // 3 cycles of 4 steps
        {"screen_effect 223, 1, 4", 12},
        {"scene_clear", 33},  // 500 ms of fill fade in steps of 8
        {"scene_clear sel 201, 100", 8},
    };
    for (const Case& c : cases) EXPECT_EQ(run_game(c.line), c.frames) << c.line;
}

TEST_F(Stage, CtrlHurriesTheEffects) {
    hold_ctrl();
    struct Case {
        const char* line;  // after one frame with Ctrl down
        u32 frames;
    } cases[] = {
        {"screen_effect 221", 2},
        {"screen_effect 221, 3", 6},
        {"screen_effect 222", 2},  // one pair of one-frame steps
        {"screen_effect 222, 9, 4", 2},
        {"screen_effect 223", 4},
    };
    for (const Case& c : cases) {
        run_game("wait 17");  // Ctrl is down from here on
        EXPECT_EQ(run_more(c.line), c.frames) << c.line;
    }
}

TEST_F(Stage, TheFlashIsAWhiteBoxForThreeFramesThenNone) {
    run_game("bg 30\nwait 17");
    white_frames().clear();
    g_quad_capture = note_white_box;
    u32 first = g_frame_count;
    run_more("screen_effect 221, 2");
    g_quad_capture = nullptr;
    std::set<u32> expected;
    for (u32 f : {0u, 1u, 2u, 6u, 7u, 8u}) expected.insert(first + f);
    EXPECT_EQ(white_frames(), expected);
    EXPECT_EQ(g_sprites[0].active, 0);
}

TEST_F(Stage, ShakesMoveTheStageAndPutItBack) {
    run_game("bg 30\nchar1 10\nchar2_w384 20, 0, 1\nwait 17");
    const int blink_x = g_sprites[645].x;
    ASSERT_EQ(g_sprites[648].x, -52 + 10);
    // Watch the stage while it shakes: the animated body must follow the background.
    struct Seen {
        int bg_y, body_y, animated_y, blink_y;
    };
    static std::vector<Seen> seen;
    seen.clear();
    g_quad_capture = [](const Quad&, PlatTexture*) {
        Seen s{g_sprites[654].y, g_sprites[644].y, g_sprites[648].y, g_sprites[645].y};
        if (seen.empty() || seen.back().bg_y != s.bg_y) seen.push_back(s);
    };
    run_more("screen_effect 222, 1, 5");
    g_quad_capture = nullptr;
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].bg_y, 5);
    EXPECT_EQ(seen[0].body_y, 5);
    EXPECT_EQ(seen[0].animated_y, 20 + 5) << "the animation update keeps the shake";
    EXPECT_EQ(seen[0].blink_y, 40 + 5);
    EXPECT_EQ(seen[1].bg_y, -5);
    EXPECT_EQ(seen[1].animated_y, 20 - 5);
    step(1);
    EXPECT_EQ(g_sprites[654].y, 0);
    EXPECT_EQ(g_sprites[644].y, 0);
    EXPECT_EQ(g_sprites[648].y, 20);
    EXPECT_EQ(g_sprites[645].x, blink_x);
    EXPECT_EQ(g_sprites[645].y, 40);
}

TEST_F(Stage, OverlaysByTypeAndNumber) {
    // 60029 is opaque white, 60102 red at half opacity; the stage behind is black.
    struct Case {
        const char* line;
        bool shown;
        SpriteKind kind;
        u32 colour;           // at the centre a frame later
        const char* refused;  // the picture named in a message box, or none
    } cases[] = {
        {"screen_effect 224, 45", true, SPRITE_MASK, 0xFFFFFF, nullptr},  // n outside 1-29 is 30: 60029
        {"screen_effect 224", true, SPRITE_MASK, 0xFFFFFF, nullptr},
        {"screen_effect 225, 30, 100", true, SPRITE_MASK, 0, nullptr},  // gone out through the mask
        {"screen_effect 226, 3", true, SPRITE_MASK, 0xFF0000, nullptr},  // 60102, opaque at the end
        {"screen_effect 227, 3", true, SPRITE_MASK, 0, nullptr},
        {"screen_effect 10, 30", true, SPRITE_PICTURE, 0xFFFFFF, nullptr},  // shown at once
        {"screen_effect 228, 3", true, SPRITE_PICTURE, 0x800000, nullptr},  // palette alpha as opacity
        {"screen_effect 224, 4", false, SPRITE_PICTURE, 0, "VIS60003"},  // kind 4
        {"screen_effect 224, 5", false, SPRITE_PICTURE, 0, "VIS60004"},  // one tile
        {"screen_effect 226, 9", false, SPRITE_PICTURE, 0, "VIS60108"},  // missing
    };
    for (const Case& c : cases) {
        headless_configure(HeadlessConfig{});
        run_game(c.line);
        const Sprite& s = g_sprites[kSpriteMaskOverlay];
        EXPECT_EQ(s.active, c.shown ? 1 : 0) << c.line;
        if (c.shown) {
            EXPECT_EQ(s.kind, c.kind) << c.line;
            EXPECT_EQ(s.picture_slot, kMaskPictureSlot) << c.line;
            EXPECT_EQ(s.effect_running, 0) << c.line;
        }
        step(1);
        u32 seen = rgb(320, 240);
        EXPECT_NEAR(static_cast<int>(seen >> 16), static_cast<int>(c.colour >> 16), 1) << c.line;
        EXPECT_EQ(seen & 0xFFFF, c.colour & 0xFFFF) << c.line;
        auto boxes = headless_message_boxes();
        if (c.refused == nullptr) {
            EXPECT_TRUE(boxes.empty()) << c.line;
        } else {
            ASSERT_EQ(boxes.size(), 1u) << c.line;
            EXPECT_EQ(boxes[0].text, std::string(c.refused) + " VIS ERROR 1") << c.line;
        }
    }
}

TEST_F(Stage, BlackLeavesNothingThatComesBack) {
    run_game("bg 30\nchar1_w384 20, 0, 1\nchar2 10\nwait 17\nblack\nwait 100");
    for (int n = 641; n <= 654; ++n) EXPECT_EQ(g_sprites[n].active, 0) << n;
    EXPECT_EQ(g_sprites[0].active, 1);
    EXPECT_EQ(g_sprites[0].a, 255);
    // The same background and characters named again are shown again.
    run_more("fade_in 17\nbg 30\nchar1_w384 20, 0, 1\nchar2 10\nwait 17");
    EXPECT_EQ(g_sprites[654].active, 1);
    EXPECT_EQ(g_sprites[644].active, 1);
    EXPECT_EQ(g_sprites[641].active, 1);
    EXPECT_EQ(g_sprites[648].active, 1);
    EXPECT_EQ(rgb(320, 240), 0x0000C8u);
}

TEST_F(Stage, SceneClearCoversThenEmptiesTheStage) {
    struct Case {
        const char* line;
        bool box;
        u8 grey;
    } cases[] = {
        {"scene_clear", true, 0},
        {"scene_clear sel 201", true, 255},
        {"scene_clear sel 202, 40", true, 0},
        {"scene_clear sel 230, 40", false, 0},
        {"scene_clear sel 237, 40", false, 0},
    };
    for (const Case& c : cases) {
        run_game(std::string("bg 30\nchar1 10\nwait 17\n") + c.line);
        EXPECT_EQ(vm_recorded_picture(kBackgroundPictureSlot), 0) << c.line;
        EXPECT_EQ(vm_recorded_picture(1), 0) << c.line;
        EXPECT_EQ(g_sprites[654].active, 0) << c.line;
        EXPECT_EQ(g_sprites[644].active, 0) << c.line;
        EXPECT_EQ(g_sprites[kSceneClearSprite].active, 1) << c.line;
        step(1);
        EXPECT_EQ(rgb(320, 240), c.box ? 0x010101u * c.grey : 0u) << c.line;
        // The next background change takes the box away.
        run_more("bg 31");
        EXPECT_EQ(g_sprites[kSceneClearSprite].active, 0) << c.line;
    }
}

TEST_F(Stage, ACharacterOverAGreyBackground) {
    run_game("filter_grey\nbg 31\nchar1 10\nwait 17");
    EXPECT_EQ(g_game_state.colour_filter, 1);
    EXPECT_EQ(vm_recorded_filter(kBackgroundPictureSlot), 1);
    EXPECT_EQ(vm_recorded_filter(1), 1);
    u32 bg = rgb(320, 240), ch = rgb(10, 10);
    EXPECT_EQ(bg >> 16 & 255, bg & 255) << "grey";
    EXPECT_EQ(bg >> 8 & 255, bg & 255) << "grey";
    EXPECT_EQ(ch >> 16 & 255, ch & 255) << "grey";
    EXPECT_NE(bg, ch);
}

}  // namespace
