// Names and messages: the speaker table and voices, the name box, the skip
// rule, the wait with its buttons, hiding, auto mode, restores and read marks.
#include <cstdio>

#include "script/message_test_support.h"
#include "script/vm_commands.h"
#include "script/vm_restore.h"
#include "script/vm_test_support.h"
#include "gfx/gfx_parts.h"
#include "gfx/txt_layout.h"

using namespace vt_test;

namespace {

// Fixture for message tests: each test starts from the speaker folder with message state reset,
// and after it the script is dropped, the state reset again and the game folder set back to empty.
class Message : public ::testing::Test {
protected:
    void SetUp() override {
        speaker_folder();
        reset_message_state();
    }
    void TearDown() override {
        drop_script();
        reset_message_state();
        plat_set_game_folder("");
    }

    // Runs the script's units on a clock thread after one frame of its own (so that
    // keys held from frame 1 are no new press); returns the frames the units took.
    u32 run(const std::string& source, const std::string& journal = "") {
        // The assembled bytes are kept in a member so the buffer stays alive while the clock
        // thread runs the units; the appended "end" lets every run finish.
        bytes_ = assemble_script(source + "\nend");
        // The total frame count from run_with_journal is discarded; only the frames spent inside
        // vm_run_units are returned.
        u32 frames = run_with_journal(journal, [&] {
            app_frame_step();
            use_bytes(bytes_);
            // Counting from here leaves out the preparatory frame, so if the units start at frame
            // 1 and return at frame 31 the result is 30.
            u32 start = headless_frame_count();
            vm_run_units();
            units_frames_ = headless_frame_count() - start;
        });
        (void)frames;
        // Cleared so that a return to the title raised during this run does not carry into the
        // next run or test.
        g_return_to_title = 0;
        return units_frames_;
    }

    std::vector<u8> bytes_;
    // Frames the last run's units took, written on the clock thread and read after the run ends.
    u32 units_frames_ = 0;
};

// Builds one message line, e.g. msg(12, "あい") gives msg 12 "あい".
std::string msg(int id, const std::string& utf8) { return "msg " + std::to_string(id) + " \"" + utf8 + "\""; }
// A one-frame Enter press: click_at(30) presses at frame 30 and releases at frame 31.
std::string click_at(int frame) {
    return std::to_string(frame) + " key down RETURN\n" + std::to_string(frame + 1) + " key up RETURN\n";
}
// Whether message id is marked as read in the system record's seen bitmap.
bool read_bit(int id) { return app_test_seen_bit(g_system_record.message_seen, kMessageSeenBits, id); }

}  // namespace

// A name matching a row takes that row's counter as its voice and advances it; an unmatched name
// takes the pending voice, and the pending voice is cleared in every case.
TEST_F(Message, SpeakerTablePicksTheVoiceOfTheLine) {
    struct Case {
        const char* name;
        int row;            // row whose counter is used, -1 for the pending voice
        u16 counter;        // that counter (or the pending voice) before
        u16 voice;          // voice of the line
    } cases[] = {
        {"桜", 3, 40, 40},
        {"桜（ひと）", 3, 40, 40},
        {"花子", 1, 5, 5},
        {"一", 0, 9, 9},        // a name that is the start of a row
        {"", 0, 3, 3},          // an empty name matches row 0
        {"桜子", -1, 77, 77},   // longer than the row: not that speaker
        {"太郎", -1, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh state per case so counters and the pending voice from an earlier case cannot
        // match by accident.
        g_game_state = GameState{};
        if (c.row >= 0) g_game_state.voice_counter[c.row] = c.counter;
        else g_game_state.pending_voice = c.counter;
        // Names are matched as Shift-JIS bytes, so the UTF-8 literal is converted first and its
        // byte length passed.
        std::string name = sjis(c.name);
        vm_match_speaker(name.data(), static_cast<int>(name.size()));
        EXPECT_EQ(g_game_state.voice_no, c.voice) << c.name;
        if (c.row >= 0) {
            // The counter is consumed and advanced, e.g. 桜 in row 3 with counter 40 gets voice 40
            // and leaves the counter at 41.
            EXPECT_EQ(g_game_state.voice_counter[c.row], c.counter + 1) << c.name;
        }
        EXPECT_EQ(g_game_state.pending_voice, 0) << c.name;
    }
}

// "row N" writes voice_counter[N-1] (row 4 lands in index 3, row 31 in index 30), a bare value
// becomes the pending voice, and rows 0 and 32 are refused with a printed message.
TEST_F(Message, SetVoiceFillsACounterOrThePendingVoice) {
    struct Case {
        const char* line;
        int counter_row;  // voice_counter index expected to hold the value, -1 none
        u16 pending;
        bool refused;
    } cases[] = {
        {"set_voice row 4, 40", 3, 0, false},
        {"set_voice row 31, 12", 30, 0, false},
        {"set_voice 77", -1, 77, false},
        {"set_voice row 32, 5", -1, 0, true},  // would be the pending voice's word
        {"set_voice row 0, 5", -1, 0, true},   // would be the line's voice
    };
    for (const Case& c : cases) {
        g_game_state = GameState{};
        std::vector<u8> bytes = assemble_script(c.line);
        testing::internal::CaptureStdout();
        {
            // The block bounds the stop guard so it is gone before the captured output is read.
            StopAtFirstFrame stop;
            use_bytes(bytes);
            g_game_state.pc = 4;
            cmd_set_voice();
        }
        std::string printed = testing::internal::GetCapturedStdout();
        for (int r = 0; r < kVoiceCounterRows; ++r)
            EXPECT_EQ(g_game_state.voice_counter[r], r == c.counter_row ? bytes[bytes.size() - 2] : 0) << c.line;
        EXPECT_EQ(g_game_state.pending_voice, c.pending) << c.line;
        EXPECT_EQ(g_game_state.voice_no, 0) << c.line;
        // A refusal shows only in the printed text; the state stays as a fresh GameState.
        EXPECT_EQ(printed.find("outside 1-31") != std::string::npos, c.refused) << c.line << ": " << printed;
        // The pc ends past the operands even when the row is refused, so the script stays in step.
        EXPECT_EQ(g_game_state.pc, bytes.size()) << c.line;
    }
}

TEST_F(Message, APendingVoiceServesOneLine) {
    run("set_voice 77\nname \"太郎\"\n" + msg(1, "あ") + "\nname \"太郎\"\n" + msg(2, "い"), "1 key down LCONTROL\n");
    EXPECT_EQ(g_game_state.pending_voice, 0);
    // Name and message each add a history line, so two lines give four entries: index 1 is the
    // first message, index 3 the second.
    ASSERT_EQ(g_history_count, 4);
    EXPECT_EQ(g_history_lines[1].voice, 77);
    EXPECT_EQ(g_history_lines[3].voice, 0);
}

// Only the text inside full-width parentheses is shown; the box is 206 wide at least, 26 per
// character plus 24 otherwise (8 characters give 232), and at most 414.
TEST_F(Message, NameBoxShowsTheNameInParenthesesSizedForTheWrittenName) {
    struct Case {
        const char* name;
        const char* shown;
        int box_width;
        u16 voice;
    } cases[] = {
        {"桜", "桜", 206, 40},
        {"桜（あいうえおかきくけこさし）", "あいうえおかきくけこさし", 414, 40},  // 15 characters
        {"次郎（ひ", "次郎（ひ", 206, 0},  // no closing parenthesis: the whole name
        {"あいうえおかきく", "あいうえおかきく", 8 * 26 + 24, 0},
        {"あいうえおかきくけこさしすせそたちつてと", "あいうえおかきくけこさしすせそたちつてと", 414, 0},
    };
    for (const Case& c : cases) {
        reset_message_state();
        // Row 3 carries counter 40 so names that match it get voice 40, while other names get 0.
        g_game_state.voice_counter[3] = 40;
        bytes_ = assemble_script(std::string("name \"") + c.name + "\"\nend");
        {
            StopAtFirstFrame stop;
            use_bytes(bytes_);
            vm_run_units();
            g_return_to_title = 0;
        }
        std::string shown = sjis(c.shown);
        // The fill sprite sits 4 pixels narrower than the box width the case lists.
        EXPECT_EQ(g_sprites[kSpriteNameFill].w, c.box_width - 4) << c.name;
        EXPECT_EQ(g_sprites[kSpriteNameFill].active, 1) << c.name;
        EXPECT_EQ(g_game_state.voice_no, c.voice) << c.name;
        EXPECT_EQ(g_game_state.name_shown, 1);
        ASSERT_EQ(g_history_count, 1) << c.name;
        EXPECT_EQ(std::string(g_history_lines[0].text), shown) << c.name;
        EXPECT_EQ(g_history_lines[0].is_name, 1);
        // The name field holds 31 bytes: longer names are cut between characters.
        EXPECT_EQ(std::string(g_game_state.name_text), shown.substr(0, shown.size() > 31 ? 30 : shown.size())) << c.name;
        // Every shown character is two Shift-JIS bytes, so the glyph count is half the byte
        // length.
        EXPECT_EQ(g_game_state.glyph_count, shown.size() / 2) << c.name;
    }
}

// Whether a message passes in one frame, depending on Ctrl, skip mode, its read mark, the
// stop-at-unread setting and the hold that follows another screen.
TEST_F(Message, SkipRule) {
    struct Case {
        bool ctrl, skip_mode, read;
        u8 stop_at_unread, hold;
        bool skipped;
    } cases[] = {
        {true, false, false, 1, 0, true},   // Ctrl passes unread text
        {false, true, true, 1, 0, true},
        {false, true, false, 1, 0, false},  // skip mode stops at unread text
        {false, true, false, 0, 0, true},
        {true, true, false, 1, 0, false},
        {false, false, true, 0, 0, false},
        {true, false, true, 1, 1, false},   // held back after another screen
        {false, true, true, 0, 1, false},
    };
    for (const Case& c : cases) {
        reset_message_state();
        g_skip_mode = c.skip_mode ? 1 : 0;
        g_skip_hold = c.hold;
        g_system_record.stop_at_unread = c.stop_at_unread;
        if (c.read) app_set_seen_bit(g_system_record.message_seen, kMessageSeenBits, 12);
        // Ctrl is held from frame 1 when the case asks for it; the Enter press at frame 30 ends
        // any message that waits.
        u32 frames = run(msg(12, "あい"), std::string(c.ctrl ? "1 key down LCONTROL\n" : "") + click_at(30));
        std::string what = testing::PrintToString(std::vector<int>{c.ctrl, c.skip_mode, c.read, c.stop_at_unread, c.hold});
        EXPECT_EQ(frames == 1, c.skipped) << what << " took " << frames << " frames";
        if (!c.skipped) {
            EXPECT_EQ(g_skip_mode, 0) << what << ": a message that waits ends skip mode";
        }
        // The read bit is set whether the message was skipped or waited for.
        EXPECT_TRUE(read_bit(12)) << what;
        EXPECT_EQ(g_game_state.message_done, 1);
    }
}

// The message is read, so skip mode passes it in one frame; the press at frame 2 still ends skip
// mode and sets the Ctrl hold.
TEST_F(Message, APressWhileSkippingEndsSkipModeAndHoldsCtrl) {
    g_skip_mode = 1;
    app_set_seen_bit(g_system_record.message_seen, kMessageSeenBits, 3);
    EXPECT_EQ(run(msg(3, "あ"), click_at(2)), 1u);
    EXPECT_EQ(g_skip_mode, 0);
    EXPECT_EQ(g_skip_hold, 1);
}

TEST_F(Message, ButtonsOfTheWindow) {
    // Each button is clicked at frame 10 with the quick slot empty; the pointer
    // then leaves the bar, and Enter at `enter` ends a wait the click left going.
    struct Case {
        int button;
        const char* then;  // more input before that Enter
        int enter;
        bool click_ends_wait;
        u8 skip_mode, auto_mode, hold, quick_slot_valid;
    } cases[] = {
        {BUTTON_SKIP, "", 50, true, 1, 0, 0, 0},
        {BUTTON_AUTO, "", 50, true, 0, 0, 1, 0},  // auto mode ends with the wait that the click ended
        // The notice shows for 45 frames, in which Enter is no answer.
        {BUTTON_QUICK_SAVE, "", 100, false, 0, 0, 1, 1},
        {BUTTON_QUICK_LOAD, "", 50, false, 0, 0, 1, 0},  // the quick slot is empty: nothing
        // The menu is left with Esc; it fades the scene out and back, so Enter comes late.
        {BUTTON_MENU, "100 key down ESCAPE\n101 key up ESCAPE\n", 250, false, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        reset_message_state();
        g_quick_slot_valid = 0;
        char journal[256];
        // The button slots are 96 pixels wide starting at x 144, so the pointer lands 48 past a
        // slot's start, e.g. x 384 for button 2, on row y 472.
        std::snprintf(journal, sizeof journal, "1 move %d 472\n10 press left\n11 release left\n40 move 300 100\n",
                      144 + 96 * c.button + 48);
        u32 frames = run(msg(1, "あ"), journal + std::string(c.then) + click_at(c.enter));
        if (c.click_ends_wait) {
            // A click that ends the wait itself does so well before the pointer leaves at frame
            // 40.
            EXPECT_LT(frames, 20u) << "button " << c.button;
        } else {
            // Otherwise the wait lasts until the Enter at c.enter and ends within 5 frames of it.
            EXPECT_GE(frames, static_cast<u32>(c.enter)) << "button " << c.button;
            EXPECT_LT(frames, static_cast<u32>(c.enter) + 5) << "button " << c.button << ": Enter ended the wait";
        }
        EXPECT_EQ(g_skip_mode, c.skip_mode) << "button " << c.button;
        EXPECT_EQ(g_skip_hold, c.hold) << "button " << c.button;
        EXPECT_EQ(g_restore_flag, 0) << "button " << c.button;
        EXPECT_EQ(g_quick_slot_valid, c.quick_slot_valid) << "button " << c.button;
        if (c.quick_slot_valid != 0) {
            EXPECT_EQ(g_quick_slot.message_id, 1) << "the slot holds the waiting message";
        }
        EXPECT_EQ(g_sprites[kSpriteWindowFill].active, 1) << "button " << c.button << ": the window is back";
    }
    // Cleared so a quick save made here is not seen by later tests.
    g_quick_slot_valid = 0;
}

TEST_F(Message, ButtonUnderThePointerIsHighlighted) {
    // x 400 lies in button 2's slot (336 to 432), whose highlight sits at 146 + 96 * 2 = 338; y
    // 300 in the second run is off the bar.
    run(msg(1, "あ"), "1 move 400 470\n" + click_at(20));
    EXPECT_EQ(g_sprites[kSpriteButtonHighlight].active, 1);
    EXPECT_EQ(g_sprites[kSpriteButtonHighlight].x, 146 + 96 * 2);
    run(msg(1, "あ"), "1 move 400 300\n" + click_at(20));
    EXPECT_EQ(g_sprites[kSpriteButtonHighlight].active, 0);
}

TEST_F(Message, ShiftHidesTheWindowAndAClickOnlyShowsItAgain) {
    // Shift at frame 10 hides the window, the click at 20 only shows it, and the click at 30 ends
    // the wait, so the run lasts 30 to 39 frames.
    u32 frames = run(msg(1, "あ"), "1 move 300 100\n10 key down LSHIFT\n11 key up LSHIFT\n" + click_at(20) + click_at(30));
    EXPECT_GE(frames, 30u) << "the first click showed the window";
    EXPECT_LT(frames, 40u);
    EXPECT_EQ(g_sprites[kSpriteWindowFill].active, 1);
}

TEST_F(Message, AutoModeCountsVisibleFramesAfterTheText) {
    struct Case {
        const char* journal;
        u32 frames;
    } cases[] = {
        {"", 1 + 180},
        {"50 key down LSHIFT\n51 key up LSHIFT\n100 key down LSHIFT\n101 key up LSHIFT\n", 1 + 180 + 50},
    };
    for (const Case& c : cases) {
        reset_message_state();
        g_auto_mode = 1;
        g_system_record.auto_wait = 1;
        EXPECT_EQ(run(msg(1, "あいう"), c.journal), c.frames) << c.journal;
        EXPECT_EQ(g_auto_mode, 1) << "auto mode goes on to the next message";
        EXPECT_TRUE(read_bit(1));
    }
}

// A restored message lays out no glyphs and adds no history, clears the restore flag, and is still
// marked read once the click moves on.
TEST_F(Message, RestoredMessageIsNeitherLaidOutNorRecordedAgain) {
    g_restore_flag = 1;
    run(msg(8, "あいう"), click_at(10));
    EXPECT_EQ(g_restore_flag, 0);
    EXPECT_EQ(g_game_state.glyph_count, 0);
    EXPECT_EQ(g_history_count, 0);
    EXPECT_TRUE(read_bit(8)) << "the player moved on normally";
}

// The rebuild after a load leaves the name box and the window frame as parts;
// the restored message builds its window over them, so the parts are those of
// the line as it was first shown, not a second frame drawn over the first.
TEST_F(Message, RestoredMessageBuildsItsWindowOverTheRebuildsOwn) {
    run("name \"一郎\"\n" + msg(8, "あいう"), click_at(10));
    const int shown_parts = g_game_state.parts_count;
    ASSERT_GT(shown_parts, 0);
    // Copies the parts as first shown, which end at kPartsLastSprite, to compare against after the
    // rebuild.
    std::vector<Sprite> shown(g_sprites + kPartsLastSprite - shown_parts + 1, g_sprites + kPartsLastSprite + 1);

    // Rebuilds the name box and window as the load does, then runs the same message as a restored
    // one.
    reset_message_state();
    const std::string name = sjis("一郎");
    std::memcpy(g_game_state.name_text, name.data(), name.size());
    vm_build_name_box(static_cast<int>(name.size()));
    vm_build_message_window();
    g_restore_flag = 1;
    run(msg(8, "あいう"), click_at(10));
    ASSERT_EQ(g_game_state.parts_count, shown_parts);
    for (int k = 0; k < shown_parts; ++k)
        EXPECT_EQ(std::memcmp(&g_sprites[kPartsLastSprite - k], &shown[shown.size() - 1 - k], sizeof(Sprite)), 0) << "part " << k;
    // The sprite just below the window's parts must stay inactive, so no second frame was added.
    EXPECT_EQ(g_sprites[kPartsLastSprite - shown_parts].active, 0) << "no part past the window's";
}

TEST_F(Message, ReadBitsStayInsideTheBitmap) {
    // Ids below kMessageSeenBits get a read bit; ids at or past it set nothing, and the fields
    // next to the bitmap stay byte-for-byte unchanged.
    for (int id : {0, 44999, 45000, 65535}) {
        reset_message_state();
        const SystemRecord before = g_system_record;
        run(msg(id, "あ"), "1 key down LCONTROL\n");
        EXPECT_EQ(read_bit(id), id < kMessageSeenBits) << id;
        EXPECT_EQ(std::memcmp(g_system_record.gallery_seen, before.gallery_seen, sizeof before.gallery_seen), 0) << id;
        EXPECT_EQ(std::memcmp(g_system_record.system_vars, before.system_vars, sizeof before.system_vars), 0) << id;
    }
}

TEST_F(Message, ReadMessagesTakeTheReadColour) {
    struct Case {
        bool read;
        u8 mark_read;
        u8 g;  // green of the glyphs: 255 either way; red tells them apart
        u8 r;
    } cases[] = {{true, 1, 255, 0}, {true, 0, 255, 255}, {false, 1, 255, 255}};
    for (const Case& c : cases) {
        reset_message_state();
        g_system_record.mark_read = c.mark_read;
        if (c.read) app_set_seen_bit(g_system_record.message_seen, kMessageSeenBits, 4);
        run(msg(4, "あい"), "1 key down LCONTROL\n");
        EXPECT_EQ(g_sprites[kSpriteFirstGlyph].r, c.r);
        EXPECT_EQ(g_sprites[kSpriteFirstGlyph + 1].g, c.g);
        // Two characters give the glyph range 0 up to 2.
        EXPECT_EQ(g_message_glyph_first, 0);
        EXPECT_EQ(g_message_glyph_end, 2);
    }
}

TEST_F(Message, LongTextsAreCutIntoTheirFields) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "あ";
    // 200 characters are offered to message_text and 25 to stored_text; each field keeps only what
    // fits, 318 and 38 bytes, while the layout still uses all 200.
    run("store_text \"" + text.substr(0, 3 * 25) + "\"\n" + msg(1, text), "1 key down LCONTROL\n");
    EXPECT_EQ(vm_sjis_length(g_game_state.message_text), 318) << "319 bytes of room hold 159 characters";
    EXPECT_EQ(vm_sjis_length(g_game_state.stored_text), 38);
    EXPECT_EQ(g_game_state.glyph_count, 200) << "the layout uses the whole text";
}

TEST_F(Message, NextPageClearsTheOldOne) {
    // The second message replaces the first page: its one glyph, no name box and an empty name
    // field.
    run("name \"桜\"\n" + msg(1, "あいう") + "\n" + msg(2, "え"), "1 key down LCONTROL\n");
    EXPECT_EQ(g_game_state.glyph_count, 1);
    EXPECT_EQ(g_sprites[kSpriteFirstGlyph + 1].active, 0);
    EXPECT_EQ(g_sprites[kSpriteNameFill].active, 0) << "the name box went with the old page";
    EXPECT_EQ(g_game_state.name_text[0], 0);
    EXPECT_EQ(std::string(g_game_state.message_text), sjis("え"));
}

TEST_F(Message, WindowHideAndLipSyncCommands) {
    // window_hide hides glyphs and buttons but keeps the window fill; lipsync 1, 0, 1 sets slots
    // 0b101.
    run(msg(1, "あい") + "\nwindow_hide\nlipsync 1, 0, 1, 500", "1 key down LCONTROL\n");
    EXPECT_EQ(g_sprites[kSpriteFirstGlyph].active, 0);
    EXPECT_EQ(g_sprites[kSpriteFirstButton].active, 0);
    EXPECT_EQ(g_sprites[kSpriteButtonBar].active, 0);
    EXPECT_EQ(g_sprites[kSpriteWindowFill].active, 1) << "the window stays";
    EXPECT_EQ(g_game_state.glyph_count, 2);
    EXPECT_EQ(g_game_state.lipsync_slots, 0b101);
    EXPECT_EQ(g_game_state.lipsync_frames, 30);
}

TEST_F(Message, CountsSetByScriptsStayInsideTheSpriteRanges) {
    // Scripts reach glyph_count and parts_count through game words 1060 and 1061.
    ui_add_line_history(sjis("あ").data(), 2, 0, 0);
    testing::internal::CaptureStdout();
    // Words 1060 and 1061 set both counts far past the sprite ranges; the sprites just below each
    // range must stay inactive.
    run("let v[1060], 30000\nlet v[1061], 30000\n" + msg(1, "あ"),
        "1 move 300 100\n5 wheel 1\n8 key down ESCAPE\n9 key up ESCAPE\n" + click_at(20));
    // Captured only to discard the printed output.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_game_state.glyph_count, 30000) << "the backlog gave the counts back";
    EXPECT_EQ(g_sprites[kGlyphFirstSprite - 1].active, 0);
    EXPECT_EQ(g_sprites[kPartsFirstSprite - 1].active, 0);
    EXPECT_EQ(g_sprites[kGlyphFirstSprite + kGlyphSpriteCount - 1].active, 1) << "every glyph sprite is in use";
}

TEST_F(Message, TheThirtySecondSpeakerRowHasNoCounter) {
    // Rows 0-30 own voice_counter[0-30]; a 32nd row would reach the pending voice.
    std::vector<std::string> names;
    // 31 rows own the 31 counters; "終" becomes the 32nd row.
    for (int i = 0; i < 31; ++i) names.push_back(std::string("話") + std::to_string(i));
    names.push_back("終");
    std::vector<u8> table;
    std::string error;
    ASSERT_TRUE(vt_speaker_table_from_names(names, table, error)) << error;
    const std::string folder = fresh_temp_folder("vt_speakers32").string();
    ASSERT_TRUE(vt_write_content(folder, {}, table.data(), error)) << error;
    plat_set_game_folder(folder);
    // Reset so the speaker table just written is read from the new folder.
    arc_reset_content_table();
    g_game_state.pending_voice = 9;
    std::string name = sjis("終");
    vm_match_speaker(name.data(), static_cast<int>(name.size()));
    // Matching the 32nd row falls back to the pending voice, and the pending voice is still
    // cleared.
    EXPECT_EQ(g_game_state.voice_no, 9) << "the unlisted speaker's voice";
    EXPECT_EQ(g_game_state.pending_voice, 0);
}

TEST_F(Message, TextCommandsNeedATextOperand) {
    // A number where text is expected stops the interpreter with "needs a text operand";
    // choice_add adds no choice before the stop.
    for (const char* line : {"store_text 5", "choice_add @t, 5\nt:"}) {
        std::vector<u8> bytes = assemble_script(std::string(line) + "\nend");
        std::string printed = run_to_fatal([&] {
            use_bytes(bytes);
            vm_run_units();
        });
        EXPECT_NE(printed.find("needs a text operand"), std::string::npos) << line << ": " << printed;
    }
    EXPECT_EQ(g_game_state.choice_count, 0);
}
