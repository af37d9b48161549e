// The title menu and the title loop, driven by scripted keys and pointer.
#include <gtest/gtest.h>

#include "script/vm_interp.h"
#include "ui/ui_title.h"
#include "ui/ui_screen_fixture.h"

namespace {

using vt_screens::ScreenTest;

// Builds two journal lines, a key down at the given frame and a key up one frame later; press(300,
// "UP") gives "300 key down UP" then "301 key up UP".
std::string press(int frame, const char* key) {
    return std::to_string(frame) + " key down " + key + "\n" + std::to_string(frame + 1) + " key up " + key + "\n";
}

// One scripted title run. code is both the expected return value and the expected value left in
// choice, and page_after is the expected g_title_page.
struct MenuCase {
    const char* what;
    int system_var_1;
    s32 choice_in;  // kTitleFirstEntry, or the code of the previous pass
    s32 page_in;
    std::string journal;
    int code;
    int page_after;
};

class TitleMenu : public ScreenTest {};

// The menu is ready 300 frames into a first entry (opening pictures) and 100
// frames into any other (fade from black); inputs come 20 frames apart.
TEST_F(TitleMenu, CodesPagesAndWraps) {
    // First entries pass -1 as choice_in, so their input starts at frame 300. The shown-again case
    // passes a previous code with page 1, so its input starts at frame 100.
    const MenuCase cases[] = {
        {"Up from none selects the last of two items", 0, -1, 0, press(300, "UP") + press(320, "RETURN"), 1, 0},
        {"Down steps to the start item, then wraps from load to start", 0, -1, 0,
         press(300, "DOWN") + press(320, "DOWN") + press(340, "DOWN") + press(360, "RETURN"), 0, 0},
        {"Up on the start item wraps to load", 0, -1, 0, press(300, "DOWN") + press(320, "UP") + press(340, "RETURN"), 1,
         0},
        {"without system variable 1 page 1 cannot be reached", 0, -1, 0,
         press(300, "UP") + press(320, "RETURN"), 1, 0},
        {"item 2 opens page 1, whose item under the pointer is picked", 1, -1, 0,
         press(300, "UP") + press(320, "RETURN") + press(340, "RETURN"), 4, 1},
        {"Esc on page 1 turns back; on page 0 it does nothing", 1, -1, 0,
         press(300, "UP") + press(320, "RETURN") + press(340, "ESCAPE") + press(360, "ESCAPE") + press(380, "DOWN") +
             press(400, "RETURN"),
         0, 0},
        {"Ctrl cancels page 1 too", 1, -1, 0,
         press(300, "UP") + press(320, "RETURN") + press(340, "LCONTROL") + press(360, "DOWN") + press(380, "RETURN"),
         0, 0},
        {"the right button cancels page 1 too", 1, -1, 0,
         press(300, "UP") + press(320, "RETURN") + "340 press right\n341 release right\n" + press(360, "DOWN") +
             press(380, "RETURN"),
         0, 0},
        {"Enter over no item does nothing", 0, -1, 0, press(300, "RETURN") + press(320, "DOWN") + press(340, "RETURN"),
         0, 0},
        {"a click on an item picks it", 0, -1, 0, "300 move 300 380\n320 press left\n321 release left\n", 1, 0},
        {"a menu shown again keeps its page and skips the opening", 1, TITLE_MUSIC_ROOM, 1,
         press(100, "DOWN") + press(120, "RETURN"), 2, 1},
        {"a first entry starts on page 0", 1, -1, 1, press(300, "DOWN") + press(320, "RETURN"), 0, 0},
        {"Enter skips the opening pictures", 0, -1, 0,
         press(5, "RETURN") + press(130, "DOWN") + press(150, "RETURN"), 0, 0},
        {"Home skips the opening pictures", 0, -1, 0, press(5, "HOME") + press(130, "DOWN") + press(150, "RETURN"), 0,
         0},
        {"unskipped, the opening reads no keys until the menu is up", 0, -1, 0,
         press(130, "DOWN") + press(150, "RETURN") + press(400, "UP") + press(420, "RETURN"), 1, 0},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.what);
        // System variable 1 gates page 1: with 0, Up and Enter pick item 1 and the page stays 0.
        g_system_record.system_vars[1] = static_cast<s16>(c.system_var_1);
        g_title_page = c.page_in;
        s32 choice = c.choice_in;
        // Starts at -9, a value no case expects, so a call that never assigned code cannot pass.
        int code = -9;
        ASSERT_TRUE(run(c.journal, [&] { code = ui_show_title_menu(0, &choice); }));
        EXPECT_EQ(code, c.code);
        // The menu also writes its code back through choice, which a later pass gives back as
        // choice_in.
        EXPECT_EQ(choice, c.code);
        EXPECT_EQ(g_title_page, c.page_after);
        // After every case the unskippable flag must be clear and picture slots 1 to 4 must show
        // nothing.
        EXPECT_EQ(g_effects_unskippable, 0);
        for (int slot = 1; slot <= 4; ++slot) EXPECT_EQ(g_picture_slots[slot].shown.cols, 0) << "slot " << slot;
    }
}

TEST_F(TitleMenu, APressLeftFromBeforeTheTitleDoesNotSkipTheOpening) {
    // Enter and Home both skip the opening when pressed during it. This loop checks that one
    // already latched in g_input_pressed before the call does not count. Down at 130 and Return at
    // 150 fall inside the opening, so only Up at 400 and Return at 420 pick, giving code 1.
    for (u32 left_over : {INP_ENTER, INP_HOME}) {
        SCOPED_TRACE(left_over);
        g_system_record.system_vars[1] = 0;
        s32 choice = kTitleFirstEntry;
        int code = -9;
        // The opening still shows at frames 130 and 150, so only Up at 400 picks.
        ASSERT_TRUE(run(press(130, "DOWN") + press(150, "RETURN") + press(400, "UP") + press(420, "RETURN"), [&] {
            g_input_pressed = left_over;  // the word as the last frame before the title left it
            code = ui_show_title_menu(0, &choice);
        }));
        EXPECT_EQ(code, 1);
    }
}

TEST_F(TitleMenu, ItemsShowTheirLitFormUnderThePointer) {
    g_system_record.system_vars[1] = 1;
    g_title_page = 0;
    // Three items on page 0 with item 1 selected. Sprites 386 to 388 sit at y 335, 371 and 407
    // with source rows 0, 35 and 70 from picture slot 4. The selected item takes src_x 0 and the
    // others 230.
    g_title_item_counts[0] = 3;
    g_title_selection[0] = 1;
    ui_draw_title_items();
    const int lit_x[] = {230, 0, 230};
    for (int i = 0; i < 3; ++i) {
        const Sprite& s = g_sprites[386 + i];
        EXPECT_EQ(s.active, 1);
        EXPECT_EQ(s.x, 205);
        EXPECT_EQ(s.y, 335 + 36 * i);
        EXPECT_EQ(s.src_x, lit_x[i]);
        EXPECT_EQ(s.src_y, 35 * i);
        EXPECT_EQ(s.picture_slot, 4);
    }
    // On page 1 the source rows move down by 105, so item 2 reads row 70+105 = 175. With selection
    // -1, item 0 keeps src_x 230, and sprite 389, past the three items, stays inactive.
    g_title_page = 1;
    g_title_selection[1] = -1;
    ui_draw_title_items();
    EXPECT_EQ(g_sprites[388].src_y, 35 * 2 + 105);
    EXPECT_EQ(g_sprites[386].src_x, 230);
    EXPECT_EQ(g_sprites[389].active, 0);
}

class TitleLoop : public ScreenTest {
protected:
    // Resets the extra-scenario and restore flags and frees the script, so the next test starts
    // with neither set and no script loaded.
    void TearDown() override {
        g_extra_scenario = 0;
        g_restore_flag = 0;
        vm_free_script();
        ScreenTest::TearDown();
    }
};

TEST_F(TitleLoop, ExtraScenarioStartsAndTheNextTitleOpensOnPage1) {
    g_system_record.system_vars[1] = 1;
    g_game_state.script_no = 1;
    // Up and Enter open page 1, since system variable 1 is set, and the second Enter picks the
    // item under the pointer. The run must leave the extra scenario chosen, script 11 prepared and
    // every sprite cleared.
    ASSERT_TRUE(run(press(300, "UP") + press(320, "RETURN") + press(340, "RETURN"), [] { ui_run_title_loop(); }));
    EXPECT_EQ(g_extra_scenario, 1);
    EXPECT_EQ(g_game_state.script_no, 11);
    for (const Sprite& s : g_sprites) ASSERT_EQ(s.active, 0);
    // Back from the extra scenario: no opening pictures, page 1 with its
    // selection under the pointer (on item 2), so Enter picks it at once.
    u32 frames = 0;
    // The pointer moves over page 1's item 2 at frame 1 and Enter comes at frame 100. Fewer than
    // 300 frames in all proves the opening pictures were skipped.
    ASSERT_TRUE(run("1 move 421 435\n" + press(100, "RETURN"), [&] {
        ui_run_title_loop();
        frames = headless_frame_count();
    }));
    EXPECT_LT(frames, 300u);
    EXPECT_EQ(g_title_page, 1);
    EXPECT_EQ(g_extra_scenario, 1) << "picked again";
}

TEST_F(TitleLoop, LoadWithoutAGameShowsTheMenuAgainAndNewGameLeaves) {
    g_game_state.script_no = 1;
    // Load, leave the load screen with Esc (nothing is loaded), then the menu
    // fades in again and new game is picked.
    ASSERT_TRUE(run(press(300, "UP") + press(320, "RETURN") + press(500, "ESCAPE") + press(700, "DOWN") +
                        press(720, "RETURN"),
                    [] { ui_run_title_loop(); }));
    EXPECT_EQ(g_restore_flag, 0);
    EXPECT_EQ(g_extra_scenario, 0);
    EXPECT_EQ(g_game_state.script_no, 1) << "the new game prepared before the title";
}

}  // namespace
