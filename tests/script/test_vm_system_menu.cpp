// The in-game system menu: what each command does to the game, and the scene
// put back on the way out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/app_save_file.h"
#include "app/app_system_file.h"
#include "gfx/gfx_anims.h"
#include "script/vm_choice.h"
#include "script/vm_message.h"
#include "script/vm_restore.h"
#include "ui/story_screen_fixture.h"
#include "ui/ui_save_screen.h"
#include "ui/ui_scene_backup.h"
#include "ui/ui_title.h"
#include "vt_picture.h"

namespace {

// The menu is up and taking input from this frame on (30 frames of fade out,
// one first frame, 30 frames of fade in).
constexpr u32 kMenuReady = 70;

// The pointer onto a command once the menu has put it on the first one.
std::string command_row(int command) {
    return std::to_string(kMenuReady - 5) + " move 174 " + std::to_string(116 + 40 * (command - 1)) + "\n";
}

class InGameMenu : public StoryScreen {
protected:
    static std::string press(u32 frame, const char* key) { return tap(frame, key); }
};

TEST_F(InGameMenu, RollbackAnsweredNoShowsTheMenuAgainAndChangesNothing) {
    g_game_state = loadable_state(4);
    vm_rollback_push();
    vm_rollback_push();
    GameState before = g_game_state;
    play("0 answer no\n" + command_row(4) + press(kMenuReady, "RETURN") + press(kMenuReady + 20, "ESCAPE"));
    vm_system_menu();
    EXPECT_EQ(headless_message_boxes().size(), 1u);
    EXPECT_EQ(g_rollback_count, 2);
    EXPECT_EQ(g_restore_flag, 0);
    before.glyph_count = before.parts_count = 0;  // the menu took the window's text away
    EXPECT_EQ(std::memcmp(g_game_state.game_vars, before.game_vars, sizeof before.game_vars), 0);
    EXPECT_GT(headless_frame_count(), kMenuReady + 20) << "the menu stayed up until Esc";
}

TEST_F(InGameMenu, RollbackAnsweredYesRestoresTheLastPick) {
    g_game_state = loadable_state(4);
    g_game_state.game_vars[0] = 1;
    vm_rollback_push();
    g_game_state.game_vars[0] = 2;
    play(command_row(4) + press(kMenuReady, "RETURN"));
    vm_system_menu();
    EXPECT_EQ(g_game_state.game_vars[0], 1);
    EXPECT_EQ(g_restore_flag, 1);
    EXPECT_EQ(g_rollback_count, 0);
}

TEST_F(InGameMenu, ReturnToTitleAsksFirst) {
    for (const char* answer : {"no", "yes"}) {
        g_return_to_title = 0;
        play(std::string("0 answer ") + answer + "\n" + command_row(7) + press(kMenuReady, "RETURN") +
             press(kMenuReady + 20, "ESCAPE"));
        vm_system_menu();
        EXPECT_EQ(g_return_to_title, std::string(answer) == "yes" ? 1 : 0) << answer;
    }
}

TEST_F(InGameMenu, QuickLoadWithoutASaveShowsTheMenuAgain) {
    g_game_state = loadable_state(4);
    play(command_row(1) + press(kMenuReady, "RETURN") + press(kMenuReady + 20, "ESCAPE"));
    vm_system_menu();
    EXPECT_EQ(g_restore_flag, 0);
    EXPECT_GT(headless_frame_count(), kMenuReady + 20);
}

TEST_F(InGameMenu, BackToTheGameAppliesTheWindowOpacity) {
    g_system_record.window_alpha = 123;
    gfx_set_sprite(605, 21, 334, 598, 126, 0, 0, 0);
    play(press(kMenuReady, "ESCAPE"));
    vm_system_menu();
    EXPECT_EQ(g_sprites[605].a, 123);
    EXPECT_EQ(g_sprites[385].active, 0) << "the panel is gone";
}

TEST_F(InGameMenu, BackToTheGameRecoloursReadTextAndTakenChoices) {
    play(press(kMenuReady, "ESCAPE"));
    g_system_record.mark_read = 1;
    g_system_record.mark_chosen = 1;
    g_game_state.message_id = 30;
    app_set_seen_bit(g_system_record.message_seen, kMessageSeenBits, 30);
    g_game_state.choice_menu_open = 1;
    g_game_state.choice_id[1] = 7;  // taken before
    g_game_state.choice_id[2] = 8;  // never taken
    app_set_seen_bit(g_system_record.choice_seen, kChoiceSeenBits, 7);
    g_message_glyph_first = 2;
    g_message_glyph_end = 4;
    g_choice_rows[0] = {1, 1, 10, 12};
    g_choice_rows[1] = {1, 2, 12, 14};
    g_choice_rows[2] = g_choice_rows[3] = ChoiceRowGlyphs{};  // rows left by a list of an earlier test
    for (int glyph : {1, 2, 3, 10, 11, 12, 13}) gfx_set_sprite_argb(kSpriteFirstGlyph + glyph, 255, 255, 255, 255);
    vm_system_menu();
    g_choice_rows[0] = g_choice_rows[1] = ChoiceRowGlyphs{};
    const struct {
        int glyph;
        int red;  // 0: cyan, 255: white
    } cases[] = {{1, 255}, {2, 0}, {3, 0}, {10, 0}, {11, 0}, {12, 255}, {13, 255}};
    for (const auto& c : cases) EXPECT_EQ(g_sprites[kSpriteFirstGlyph + c.glyph].r, c.red) << "glyph " << c.glyph;
}

TEST_F(InGameMenu, NoMenuDuringTheExtraScenario) {
    g_extra_scenario = 1;
    vm_system_menu();
    g_extra_scenario = 0;
    EXPECT_EQ(headless_frame_count(), 0u);
}

// True once the real backups are in: a restore then gives back what was saved.
TEST_F(InGameMenu, ASaveFromTheMenuCarriesThePlateAndTheBlinkingThatTheMenuHid) {
    vt_tools::RgbaImage background;
    background.width = background.height = 8;
    background.rgba.assign(8 * 8 * 4, 255);
    write_file(folder_ / "data" / "VIS" / "VIS30011.TM2", vt_tools::encode_tx(background, 4));
    // Save into the empty slot 1, then leave the save screen.
    play(command_row(2) + press(kMenuReady, "RETURN") + "190 move 300 110\n" + press(200, "RETURN") +
         press(220, "ESCAPE"));
    g_game_state = loadable_state(4);
    gfx_set_sprite(602, 200, 100, 240, 120, 5, 0, 0);
    g_anim_slots[1].shown = 1;
    g_anim_slots[1].base_sprite = 641;
    g_anim_slots[1].frame[0] = 1;
    vm_system_menu();
    SaveRecord record;
    std::vector<u8> bytes = read_file(save_file(1));
    ASSERT_EQ(bytes.size(), sizeof record);
    std::memcpy(&record, bytes.data(), sizeof record);
    EXPECT_EQ(record.game_state.plate2_shown, 1);
    EXPECT_EQ(record.game_state.scene_anims[0].shown, 1);
    EXPECT_EQ(record.game_state.scene_anims[0].frame[0], 1);
    EXPECT_EQ(g_sprites[602].active, 1) << "the scene is back after the save screen";
}

}  // namespace
