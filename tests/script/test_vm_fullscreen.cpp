// Full-screen text pages: the commands, names and messages on the page, the
// page wait, and a game saved on a page and loaded back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gfx/txt_layout.h"
#include "script/vm_fullscreen.h"
#include "script/vm_message.h"
#include "script/vm_restore.h"
#include "script/vm_test_support.h"
#include "ui/ui_screen_fixture.h"

namespace {

using vt_screens::ScreenTest;
using vt_test::assemble;
using vt_test::use_script;

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

class FullScreen : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        g_fs_text_y = g_fs_pen_x = g_fs_pen_y = 0;
        g_fs_page_open = 0;
        g_fs_skip_hold = 0;
        g_message_glyph_first = g_message_glyph_end = 0;
        g_skip_mode = g_auto_mode = 0;
        g_return_to_title = 0;
        g_restore_flag = 0;
        std::memset(g_system_record.message_seen, 0, sizeof g_system_record.message_seen);
    }
    void TearDown() override {
        vm_free_script();  // frees a loaded script; a test's own bytes are only let go
        g_return_to_title = 0;
        g_fs_text_y = 0;
        std::memset(g_system_record.message_seen, 0, sizeof g_system_record.message_seen);
        ScreenTest::TearDown();
    }
    // Runs the units of source on the test's own thread until its end command.
    void run_units(const std::string& source) {
        bytes_ = assemble(source);
        use_script(bytes_);
        vt_test::StopAtFirstFrame guard;
        vm_run_units();
        g_return_to_title = 0;
    }
    // Plays script 1 from its start with Home at frame 20: a quick save in the
    // wait (or list) the story stands in then; the run stops inside it.
    void quick_save_at_frame_20() {
        g_quick_slot_valid = 0;
        EXPECT_FALSE(run("20 key down HOME\n21 key up HOME\n", [] {
            vm_load_script(1);
            g_game_state.pc = 0;
            vm_run_units();
        }, 150));
        ASSERT_EQ(g_quick_slot_valid, 1);
    }
    // Quick loads into another game and runs on as the interpreter does after a
    // load; true when the story ended within the frames.
    bool quick_load_and_play(const std::string& journal, u32 frames) {
        g_game_state = GameState{};
        g_return_to_title = 0;
        return run(journal, [] {
            vm_load_script(1);
            vm_quick_load();
            ASSERT_EQ(g_restore_flag, 1);
            vm_rebuild_after_load(30);
            vm_run_units();
        }, frames);
    }
    // How much of the page's choice count a record holds, by the program that wrote it.
    enum class Kept { in_entry_31, in_byte_3599, nothing };
    // Plays script 1 (a page whose choice list waits by frame 20), quick saves
    // in the list, keeps in the record only what a record of `kept`'s age holds
    // of the page's count, and quick loads it into another game: the run stops
    // inside the list again.
    void save_in_the_page_list_and_reload(const std::string& script, Kept kept) {
        vt_test::write_scripts({{1, script}});
        g_game_state = GameState{};
        g_return_to_title = 0;
        ASSERT_NO_FATAL_FAILURE(quick_save_at_frame_20());
        ASSERT_EQ(g_quick_slot.fs_mode, 1);
        ASSERT_EQ(g_quick_slot.choice_menu_open, 1);
        ASSERT_EQ(g_quick_slot.pad_3599, 0);
        if (kept != Kept::in_entry_31) {
            if (kept == Kept::in_byte_3599) g_quick_slot.pad_3599 = static_cast<u8>(g_quick_slot.slot_filter[31] - 1);
            g_quick_slot.slot_filter[31] = 0;
        }
        EXPECT_FALSE(quick_load_and_play("", 150));
        EXPECT_EQ(g_game_state.choice_menu_open, 1);
        g_quick_slot_valid = 0;
    }
    // The texts of the game's choice list, in its order.
    static std::vector<std::string> listed_choices() {
        std::vector<std::string> texts;
        for (int i = 0; i < g_game_state.choice_count && i < kChoiceSlots; ++i)
            texts.emplace_back(g_game_state.choice_text[i]);
        return texts;
    }
    std::vector<u8> bytes_;
};

const std::string kYes = "\x82\xcd\x82\xa2";          // はい
const std::string kNo = "\x82\xa2\x82\xa2\x82\xa6";  // いいえ
const std::string kWell = "\x82\xa6\x82\xa6";        // ええ

TEST_F(FullScreen, NewLinesMoveTheNextTextAndAlwaysTakeTheirOperand) {
    struct Case {
        const char* what;
        bool mode_on;
        const char* command;
        int text_y;
    } cases[] = {
        {"three lines", true, "fs_newline 3", 90},
        {"one line without operand", true, "fs_newline", 30},
        {"outside the mode nothing moves", false, "fs_newline 3", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bytes_ = assemble(std::string(c.command) + "\nend");
        use_script(bytes_, 4);
        g_game_state.fs_mode = c.mode_on ? 1 : 0;
        g_fs_text_y = 0;
        cmd_fs_newline();
        EXPECT_EQ(g_fs_text_y, c.text_y);
        EXPECT_EQ(g_game_state.pc, bytes_.size() - 4) << "at the end command";
    }
}

TEST_F(FullScreen, PageCommandOutsideTheModeChangesNothing) {
    bytes_ = assemble("fs_page\nend");
    use_script(bytes_, 4);
    g_game_state.restore_pc = 1234;
    g_fs_text_y = 60;
    cmd_fs_page();
    EXPECT_EQ(g_game_state.restore_pc, 1234u);
    EXPECT_EQ(g_fs_text_y, 60);
    EXPECT_EQ(g_fs_page_open, 0);
}

TEST_F(FullScreen, NameDrawsNothingOverTheBackdropAndTheMessageKeepsItsVoice) {
    g_system_record.page_alpha = 150;
    // No speaker row matches, so the name takes the pending voice 77 (v[1056])
    // and empties it; the message must keep voice 77 rather than match again
    // (which would take the now empty pending voice).
    run_units("fs_begin\nlet v[1024], 40\nlet v[1056], 77\nname \"語り手\"\nend");
    ASSERT_EQ(g_game_state.voice_no, 77);
    ASSERT_EQ(g_game_state.pending_voice, 0);
    EXPECT_EQ(g_game_state.glyph_count, 0);
    EXPECT_EQ(g_game_state.name_shown, 1);
    const Sprite& backdrop = g_sprites[kFsBackdropSprite];
    EXPECT_EQ(backdrop.active, 1);
    EXPECT_EQ(backdrop.kind, SPRITE_FILL);
    EXPECT_EQ(backdrop.a, 150);
    EXPECT_EQ(backdrop.w, 640);
    EXPECT_EQ(backdrop.h, 480);
    run_units("msg 3 \"こんにちは\"\nend");
    EXPECT_EQ(g_game_state.glyph_count, 5);
    EXPECT_EQ(g_game_state.voice_no, 77);
    EXPECT_EQ(g_game_state.pending_voice, 0);
    EXPECT_EQ(g_game_state.name_shown, 0);
}

TEST_F(FullScreen, AMessageWithNoNameBeforeItTakesThePendingVoice) {
    // Narration on the page: no name unit chose a voice, so the message takes the
    // pending one, and the next unlisted speaker has none left to take.
    run_units("fs_begin\nlet v[1056], 77\nmsg 3 \"こんにちは\"\nend");
    EXPECT_EQ(g_game_state.voice_no, 77);
    EXPECT_EQ(g_game_state.pending_voice, 0);
    run_units("name \"語り手\"\nend");
    EXPECT_EQ(g_game_state.voice_no, 0);
}

TEST_F(FullScreen, LinesStartBelowTheNewLinesAndCentreWhenAsked) {
    struct Case {
        const char* what;
        const char* script;
        int first_x, first_y;
    } cases[] = {
        {"left edge at the page top", "fs_begin\nmsg 1 \"あいうえ\"\nend", 34, 76},
        {"three new lines move it 90 px down", "fs_begin\nfs_newline 3\nmsg 1 \"あいうえ\"\nend", 34, 166},
        {"centred line of four", "fs_begin\nfs_center_on\nmsg 1 \"あいうえ\"\nend", (640 - 4 * 26) / 2, 76},
        {"centring off again", "fs_begin\nfs_center_on\nfs_center_off\nmsg 1 \"あいうえ\"\nend", 34, 76},
        {"a second message goes below the first", "fs_begin\nmsg 1 \"あ\"\nmsg 2 \"いうえお\"\nend", 34, 106},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_game_state = GameState{};
        gfx_clear_all_sprites();
        run_units(c.script);
        int first = g_game_state.glyph_count - 4;  // the last message's first glyph
        EXPECT_EQ(g_sprites[kGlyphFirstSprite + first].x, c.first_x);
        EXPECT_EQ(g_sprites[kGlyphFirstSprite + first].y, c.first_y);
    }
}

TEST_F(FullScreen, AnOverlongPageStaysInsideTheGlyphSprites) {
    testing::internal::CaptureStdout();
    run_units("fs_begin\nfs_page\nmsg 1 \"" + repeat("あ", 330) + "\"\nend");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_game_state.glyph_count, kGlyphSpriteCount);
    EXPECT_EQ(g_message_glyph_end, kGlyphSpriteCount);
    EXPECT_EQ(g_sprites[kGlyphFirstSprite + kGlyphSpriteCount - 1].active, 1);
    EXPECT_EQ(g_sprites[kGlyphFirstSprite + kGlyphSpriteCount].active, 0) << "sprite 384 is not a glyph";
    EXPECT_EQ(g_game_state.message_text[sizeof g_game_state.message_text - 1], 0);
    EXPECT_EQ(std::strlen(g_game_state.message_text), sizeof g_game_state.message_text - 1);
}

TEST_F(FullScreen, CtrlPassesEachWaitInOneFrameAndMarksOnlyIdsWithABit) {
    // Bit 45,000 would be the first gallery bit, right after the read bitmap.
    // Ctrl goes down before the page (a press during a skipped wait sets the hold);
    // no Enter comes, so only skipping ends the waits.
    bytes_ = assemble("wait 100\nfs_begin\nfs_page\nmsg 44999 \"あ\"\nfs_wait\nmsg 45000 \"い\"\nfs_wait\nend");
    u32 frames = 0;
    ASSERT_TRUE(run("1 key down LCONTROL\n", [&] {
        use_script(bytes_);
        vm_run_units();
        frames = headless_frame_count();
    }));
    EXPECT_EQ(frames, 7u + 2u) << "the wait of 100 ms, then one frame a page wait";
    EXPECT_EQ(g_game_state.glyph_count, 2) << "the text is laid out all the same";
    EXPECT_TRUE(app_test_seen_bit(g_system_record.message_seen, kMessageSeenBits, 44999));
    EXPECT_EQ(g_system_record.gallery_seen[0], 0);
    EXPECT_EQ(g_fs_page_open, 0);
}

TEST_F(FullScreen, WaitShowsItsIconAtThePenUntilEnter) {
    bytes_ = assemble("fs_begin\nfs_page\nmsg 7 \"あい\"\nfs_wait 2\nlet v[1], 1\nend");
    // Stopped inside the wait: the icon of row 2 stands where the pen stopped.
    EXPECT_FALSE(run("", [&] {
        use_script(bytes_);
        vm_run_units();
    }, 200));
    const Sprite& icon = g_sprites[kFsWaitIconSprite];
    EXPECT_EQ(icon.active, 1);
    EXPECT_EQ(icon.x, g_fs_pen_x);
    EXPECT_EQ(icon.y, g_fs_pen_y);
    EXPECT_EQ(g_fs_pen_x, 34 + 2 * 26);
    EXPECT_EQ(icon.src_y, 130);
    EXPECT_EQ(icon.w, 24);
    EXPECT_EQ(g_fs_page_open, 1);
    // Enter ends it: icon gone, text read, page closed.
    g_game_state = GameState{};
    gfx_clear_all_sprites();
    ASSERT_TRUE(run("100 key down RETURN\n101 key up RETURN\n", [&] {
        use_script(bytes_);
        vm_run_units();
    }));
    EXPECT_EQ(g_sprites[kFsWaitIconSprite].active, 0);
    EXPECT_EQ(g_game_state.game_vars[1], 1);
    EXPECT_TRUE(app_test_seen_bit(g_system_record.message_seen, kMessageSeenBits, 7));
    EXPECT_EQ(g_fs_page_open, 0);
}

// A game saved at the second wait of a page, inside a call, resumes at the
// page's start in the page's own script with the page's call depth. The page's
// commands before the wait run again (here the add), but its choice entries do
// not pile onto the saved list: the list comes back as it was saved.
TEST_F(FullScreen, GameSavedOnAPageLoadsBackAtThePageStart) {
    struct Case {
        const char* what;
        std::map<int, std::string> scripts;
        u16 saved_script;
    } cases[] = {
        {"call into another script",
         {{1, "fs_begin\nfs_page\nadd v[8], 1\nchoice_add @x, \"え\"\nmsg 1 \"あ\"\nfs_wait\ncall 2, @2:sub\n"
              "let v[9], 7\nfs_end\nx: end"},
          {2, "sub:\nmsg 2 \"い\"\nfs_wait\nreturn"}},
         2},
        {"call within the page's script",
         {{1, "fs_begin\nfs_page\nadd v[8], 1\nchoice_add @x, \"え\"\nmsg 1 \"あ\"\nfs_wait\ncall @sub\n"
              "let v[9], 7\nfs_end\nx: end\nsub:\nmsg 2 \"い\"\nfs_wait\nreturn"}},
         1},
        {"page begun again inside the called script",
         {{1, "fs_begin\nfs_page\nmsg 1 \"あ\"\nfs_wait\ncall 2, @2:sub\nlet v[9], 7\nfs_end\nend"},
          {2, "sub:\nfs_begin\nadd v[8], 1\nchoice_add @x, \"え\"\nmsg 2 \"い\"\nfs_wait\nx: return"}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_game_state = GameState{};
        g_return_to_title = 0;
        vt_test::write_scripts(c.scripts);
        // The first wait is answered; the run stops inside the second, as a save there would find it.
        EXPECT_FALSE(run("20 key down RETURN\n21 key up RETURN\n", [] {
            vm_load_script(1);
            g_game_state.pc = 0;
            vm_run_units();
        }, 200));
        GameState saved = g_game_state;
        ASSERT_EQ(saved.script_no, c.saved_script);
        ASSERT_EQ(saved.call_depth, 1);
        // Loaded back as the interpreter does after a load.
        g_game_state = saved;
        g_return_to_title = 0;
        ASSERT_TRUE(run("20 key down RETURN\n21 key up RETURN\n40 key down RETURN\n41 key up RETURN\n", [] {
            vm_fs_prepare_restore();
            vm_restore_screen();
            vm_run_units();
        }));
        EXPECT_EQ(g_game_state.script_no, 1);
        EXPECT_EQ(g_game_state.call_depth, 0);
        EXPECT_EQ(g_game_state.game_vars[9], 7);
        EXPECT_EQ(g_game_state.game_vars[8], 2) << "the page ran again from its start";
        EXPECT_EQ(saved.choice_count, 1);
        EXPECT_EQ(g_game_state.choice_count, saved.choice_count) << "the page's entries were added once more";
        EXPECT_EQ(g_game_state.fs_mode, 0);
    }
}

// Game variable 1058 reaches the record's byte 3599 (its high byte): a page
// that writes it, quick saved and quick loaded, still offers the choices added
// before the page, and the pick jumps to its own target.
TEST_F(FullScreen, APageThatWritesVariable1058LoadsBackWithItsChoices) {
    vt_test::write_scripts({{1, "choice_add @x, \"え\"\nchoice_add @y, \"お\"\nfs_begin\nlet v[1058], 5\n"
                                "msg 1 \"あ\"\nfs_wait\nfs_end\nchoice\ny: let v[9], 2\nend\nx: let v[9], 1\nend"}});
    // Home at the page's wait.
    ASSERT_NO_FATAL_FAILURE(quick_save_at_frame_20());
    ASSERT_EQ(g_quick_slot.choice_count, 2);
    ASSERT_EQ(g_quick_slot.lipsync_slots, 5);
    ASSERT_EQ(g_quick_slot.pad_3599, 0) << "the variable's high byte";

    // Quick load into another game; the page runs again, then the list: Down
    // selects its first row and Enter picks it.
    const std::string journal = "1 move 10 10\n100 key down RETURN\n101 key up RETURN\n150 key down DOWN\n"
                                "151 key up DOWN\n170 key down RETURN\n171 key up RETURN\n";
    testing::internal::CaptureStdout();
    const bool ended = quick_load_and_play(journal, 400);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ended) << printed << " stopped at " << g_game_state.pc << " with " << int(g_game_state.choice_count)
                       << " choices, frame " << headless_frame_count();
    EXPECT_EQ(printed.find("no choices"), std::string::npos) << printed;
    EXPECT_EQ(g_game_state.game_vars[9], 1) << "the first choice was picked";
    g_quick_slot_valid = 0;
}

// A page waiting with its choice list open, quick saved and quick loaded: the
// page is laid out again from its start, its choice-add commands with it, and
// the list it opens holds each choice once (はい / いいえ, not twice over, and
// none lost). Also for records written before the page's count moved to
// slot_filter entry 31 (0 there): one with the count at the page's start in
// byte 3599 is restored as the program that wrote it did; one with 0 there
// too, which is only the byte's padding, has the page's own choices counted
// from its script, each text ended as the page ends it.
TEST_F(FullScreen, APageSavedWithItsListOpenComesBackWithEachChoiceOnce) {
    const std::string own = "fs_begin\nchoice_add @x, \"はい\"\nchoice_add @y, \"いいえ\"\nchoice\n";
    const std::string before = "choice_add @x, \"はい\"\nchoice_add @y, \"いいえ\"\nfs_begin\nmsg 1 \"あ\"\nchoice\n";
    const std::string one_each = "choice_add @x, \"はい\"\nfs_begin\nchoice_add @y, \"いいえ\"\nchoice\n";
    // The page's reader ends the message at its 0xA9 step, and the choice-add
    // that follows is a unit of the page. The window's reader would read the
    // message on through that command's bytes up to the 0-step of its text
    // token, and the two readers part ways there.
    const std::string holding_a9 = "fs_begin\nbytes AA 00 02 00  A9 B1 82 A0\nchoice_add id=1 1, \"はい\", @x\n"
                                   "choice_add @y, \"いいえ\"\nchoice\n";
    const struct {
        const char* what;
        std::string page;
        Kept kept;
    } cases[] = {
        {"the page adds both", own, Kept::in_entry_31},
        {"the page adds both, nothing kept: 0 in entry 31 and in byte 3599", own, Kept::nothing},
        {"both added before the page, saved by the old rule: 2 in byte 3599", before, Kept::in_byte_3599},
        {"one added before the page and one on it, saved by the old rule: 1 in byte 3599", one_each,
         Kept::in_byte_3599},
        {"both added before the page, nothing kept", before, Kept::nothing},
        {"one added before the page and one on it, nothing kept", one_each, Kept::nothing},
        {"a message on the page holding 0xA9 before both, nothing kept", holding_a9, Kept::nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(save_in_the_page_list_and_reload(c.page + "x: end\ny: end", c.kept));
        EXPECT_EQ(g_quick_slot.choice_count, 2);
        EXPECT_EQ(listed_choices(), (std::vector<std::string>{kYes, kNo}));
    }
}

// A record that kept no count, saved in the list of a page with conditionals, a
// jump or a call: the page's choice-adds are counted read straight through, as
// if each ran, and that many choices are taken off the saved list before the
// page runs again. Where nothing was listed before the page (as in most such
// records: a page begun with a list had its count kept in byte 3599) a skipped
// choice-add counted takes nothing away, so the list comes back as saved
// whichever way the conditions went; only a choice listed before the page goes
// with a skipped one, and one a called script adds is not counted.
TEST_F(FullScreen, APageThatKeptNoCountCountsItsChoiceAddsReadStraightThrough) {
    const std::string targets = "x: end\ny: end\n";
    const struct {
        const char* what;
        std::string script;
        std::vector<std::string> listed;
    } cases[] = {
        {"a conditional choice-add after a plain one, its condition held",
         "fs_begin\nchoice_add @x, \"はい\"\nif 1\nchoice_add @y, \"いいえ\"\nendif\nchoice\n" + targets,
         {kYes, kNo}},
        {"a conditional choice-add before plain ones, its condition held",
         "fs_begin\nif 1\nchoice_add @x, \"ええ\"\nendif\nchoice_add @x, \"はい\"\nchoice_add @y, \"いいえ\"\n"
         "choice\n" + targets,
         {kWell, kYes, kNo}},
        {"a jump over a choice-add, plain ones after its target",
         "fs_begin\nif 1\njump @on\nendif\nchoice_add @x, \"ええ\"\non: choice_add @x, \"はい\"\n"
         "choice_add @y, \"いいえ\"\nchoice\n" + targets,
         {kYes, kNo}},
        {"a conditional choice-add skipped, nothing listed before the page",
         "fs_begin\nchoice_add @x, \"はい\"\nif 0\nchoice_add @y, \"いいえ\"\nendif\nchoice\n" + targets, {kYes}},
        {"a choice listed before the page goes with a skipped choice-add on it",
         "choice_add @x, \"ええ\"\nfs_begin\nchoice_add @x, \"はい\"\nif 0\nchoice_add @y, \"いいえ\"\nendif\n"
         "choice\n" + targets,
         {kYes}},
        {"a choice added by a script the page calls comes back twice",
         "fs_begin\ncall @more\nchoice_add @y, \"いいえ\"\nchoice\n" + targets +
             "more: choice_add @x, \"はい\"\nreturn\n",
         {kYes, kYes, kNo}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(save_in_the_page_list_and_reload(c.script, Kept::nothing));
        EXPECT_EQ(listed_choices(), c.listed);
    }
}

}  // namespace
