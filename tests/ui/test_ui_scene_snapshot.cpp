// The scene snapshot in GameState and the message-picture box.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/gfx_anims.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_layout.h"
#include "ui/story_screen_fixture.h"
#include "ui/ui_scene_backup.h"
#include "vt_picture.h"

namespace {

using SceneSnapshot = StoryScreen;

TEST_F(SceneSnapshot, CopiesTheSceneSpritesThePlateFlagsAndTheCharacterAnimations) {
    for (int i = 0; i < kSceneSpriteCount; ++i) gfx_set_sprite(640 + i, i, 2 * i, 10, 20, i % 16, 3 * i, 0);
    const struct {
        bool grid, fixed;
    } plates[] = {{true, false}, {false, true}, {false, false}};
    for (const auto& p : plates) {
        gfx_clear_sprite(601);
        gfx_clear_sprite(602);
        if (p.grid) gfx_set_sprite(602, 0, 0, 8, 8, 5, 0, 0);
        if (p.fixed) gfx_set_sprite(601, 0, 0, 8, 8, 7, 0, 0);
        g_anim_slots[3].frame[0] = 4;
        g_anim_slots[3].tick[0] = 21;
        g_anim_slots[4].frame[0] = 9;  // not a character slot: not kept
        ui_copy_scene_to_state();
        EXPECT_EQ(g_game_state.plate2_shown, p.grid ? 1 : 0);
        EXPECT_EQ(g_game_state.plate1_shown, p.fixed ? 1 : 0);
        EXPECT_EQ(std::memcmp(g_game_state.scene_sprites, &g_sprites[640], sizeof g_game_state.scene_sprites), 0);
        EXPECT_EQ(std::memcmp(&g_game_state.scene_anims[0], &g_anim_slots[1], 3 * sizeof(AnimSlot)), 0);
        EXPECT_EQ(g_game_state.scene_anims[2].tick[0], 21);
    }
}

// A plate emptied by its clear command and made active again by the message
// wait (which shows and hides the window's sprites) is not on screen: a save
// must not carry it, or the load would draw the cleared plate again.
TEST_F(SceneSnapshot, AClearedPlateMadeActiveAgainIsNotShown) {
    for (int sprite : {601, 602}) {
        gfx_clear_sprite(sprite);
        gfx_set_sprite_active(sprite, 1);
    }
    ui_copy_scene_to_state();
    EXPECT_EQ(g_game_state.plate2_shown, 0);
    EXPECT_EQ(g_game_state.plate1_shown, 0);
}

class MessagePicture : public StoryScreen {
protected:
    void SetUp() override {
        StoryScreen::SetUp();
        // A whole sheet of four cells, so that every cell's source lies on it.
        vt_tools::RgbaImage sheet;
        sheet.width = 766;
        sheet.height = 448;
        sheet.rgba.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 255);
        std::vector<u8> tx = vt_tools::encode_tx(sheet, 4);
        for (int number : {31001, 31004})
            write_file(folder_ / "data" / "VIS" / ("VIS" + std::to_string(number) + ".TM2"), tx);
    }
    // The first quad drawn at the box's corner.
    static const PushedQuad* box_quad() {
        for (const PushedQuad& q : pushed_quads())
            if (q.left() == 128 && q.top() == 112) return &q;
        return nullptr;
    }
};

TEST_F(MessagePicture, ShowsTheCellOfTheMessageFromItsSheet) {
    const struct {
        int n;
        float u, v;  // source within the first tile the box's corner falls on
    } cases[] = {{12, 0, 0}, {1, 0, 224}, {2, 383 - 256, 0}, {3, 383 - 256, 224}};
    for (const auto& c : cases) {
        play(tap(3, "RETURN"));
        capture();
        EXPECT_EQ(ui_show_message_picture(c.n), 1);
        const PushedQuad* q = box_quad();
        ASSERT_NE(q, nullptr) << "message " << c.n;
        EXPECT_FLOAT_EQ(q->u0(), c.u) << "message " << c.n;
        EXPECT_FLOAT_EQ(q->v0(), c.v) << "message " << c.n;
        EXPECT_EQ(g_sprites[kSpriteMessagePicture].active, 0);
        EXPECT_EQ(g_picture_slots[8].shown.tiles[0], nullptr) << "slot 8 is left empty";
    }
}

TEST_F(MessagePicture, WaitsForEnterOrAClickAndStepsTwoFramesMore) {
    const struct {
        const char* journal;
        u32 frames;
    } cases[] = {
        {"1 key down RETURN\n", 3},  // pressed in the first frame: drawn once
        {"6 key down RETURN\n", 8},
        {"1 move 10 10\n4 press left\n", 6},
    };
    for (const auto& c : cases) {
        play(c.journal);
        ui_show_message_picture(16);
        EXPECT_EQ(headless_frame_count(), c.frames) << c.journal;
    }
}

// Without its sheet the message is still told: one line, and a plain box with
// the message's text, laid over the glyphs on screen, which come back afterwards.
// A damaged sheet also gets the loader's box and line.
TEST_F(MessagePicture, AMissingOrDamagedSheetShowsTheTextInAPlainBoxAndSaysSo) {
    const struct {
        const char* name;
        std::vector<u8> sheet;  // empty: none
        size_t error_boxes;
    } cases[] = {{"missing", {}, 0}, {"damaged", {'T', 'X', 9, 0, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path sheet = folder_ / "data" / "VIS" / "VIS31004.TM2";
        std::filesystem::remove(sheet);
        if (!c.sheet.empty()) write_file(sheet, c.sheet);
        play("5 key down RETURN\n");
        gfx_set_sprite(kGlyphFirstSprite, 40, 300, 24, 24, 3, 48, 72);  // a glyph of the story's text
        g_game_state.glyph_count = 1;
        const Sprite story_glyph = g_sprites[kGlyphFirstSprite];
        capture();
        testing::internal::CaptureStdout();
        ui_show_message_picture(12);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("VIS31004 message sheet not loaded: message 12 shown as text: セーブできませんでした。\n"),
                  std::string::npos)
            << printed;
        EXPECT_EQ(headless_frame_count(), 7u);
        EXPECT_EQ(headless_message_boxes().size(), c.error_boxes);
        const PushedQuad* box = box_quad();
        ASSERT_NE(box, nullptr) << "no box was drawn";
        EXPECT_EQ(box->texture, nullptr) << "a plain box";
        EXPECT_FLOAT_EQ(box->right(), 128 + 383);
        int text_quads = 0;
        for (const PushedQuad& q : pushed_quads())
            if (q.left() > 128 && q.right() < 128 + 383 && q.top() > 112 && q.bottom() < 112 + 224) ++text_quads;
        EXPECT_GE(text_quads, 12) << "the twelve characters of the text";
        EXPECT_EQ(g_game_state.glyph_count, 1);
        const Sprite& back = g_sprites[kGlyphFirstSprite];  // its alpha rises frame by frame: not compared
        EXPECT_EQ(back.active, 1) << "the story's glyph is back";
        EXPECT_EQ(back.x, story_glyph.x);
        EXPECT_EQ(back.y, story_glyph.y);
        EXPECT_EQ(back.src_x, story_glyph.src_x);
        EXPECT_EQ(back.src_y, story_glyph.src_y);
        EXPECT_EQ(back.picture_slot, story_glyph.picture_slot);
        EXPECT_EQ(g_sprites[kSpriteFirstFrontEnd].active, 0) << "the box is gone";
    }
}

TEST_F(MessagePicture, AMissingSheetOfAMessageWithoutTextStillWaits) {
    play("5 key down RETURN\n");
    capture();
    testing::internal::CaptureStdout();
    ui_show_message_picture(40);  // sheet 31011 is not there, and the program has no message 40
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("VIS31011 message sheet not loaded: message 40\n"), std::string::npos) << printed;
    EXPECT_EQ(headless_frame_count(), 7u);
    EXPECT_TRUE(headless_message_boxes().empty());
    EXPECT_EQ(box_quad(), nullptr);
}

}  // namespace
