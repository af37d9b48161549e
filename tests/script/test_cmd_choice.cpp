// Choices: the slots filled by choice-add, the numbered list, picks by keys
// and mouse, the taken colour, scrolling, the pointer warp and the taken bit.
#include "script/message_test_support.h"
#include "script/vm_choice.h"
#include "script/vm_commands.h"
#include "script/vm_test_support.h"
#include "gfx/txt_layout.h"
#include "input/inp_mouse.h"

using namespace vt_test;

namespace {

// Where the branches wait out the run (an end would start a new game).
const std::string kRest = "rest: wait 60000\njump @rest\n";

// A script offering count choices with ids 100 + i; choice i jumps to label ci,
// where v[1] is set to i + 1.
std::string choice_script(int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += "choice_add id=" + std::to_string(100 + i) + " @c" + std::to_string(i) + ", \"選択" +
             std::string(i % 2 == 0 ? "あ" : "いう") + "\"\n";
    s += "choice\nend\n";
    for (int i = 0; i < count; ++i) s += "c" + std::to_string(i) + ": let v[1], " + std::to_string(i + 1) + "\njump @rest\n";
    return s + kRest;
}

class Choice : public ::testing::Test {
protected:
    void SetUp() override { reset_message_state(); }
    void TearDown() override {
        drop_script();
        reset_message_state();
    }

    // Runs the script as the game's first script for a number of frames; returns what it printed.
    std::string run(const std::string& source, const std::string& journal, u32 frames = 200) {
        return run_game(source, journal, frames);
    }

    std::vector<u8> bytes_;
};

std::string key(int frame, const char* name) {
    return std::to_string(frame) + " key down " + name + "\n" + std::to_string(frame + 1) + " key up " + name + "\n";
}

int count_lines_with(const std::string& printed, const std::string& words) {
    int count = 0;
    for (size_t at = printed.find(words); at != std::string::npos; at = printed.find(words, at + 1)) ++count;
    return count;
}

bool taken(int id) { return app_test_seen_bit(g_system_record.choice_seen, kChoiceSeenBits, id); }

// The glyph index of a Shift-JIS code as the glyph sprites hold it.
void expect_glyph(int n, u16 code, int x, int y, const char* what) {
    const Sprite& s = g_sprites[kGlyphFirstSprite + n];
    int index = txt_glyph_index(code);
    EXPECT_EQ(s.picture_slot, index / 100) << what << " glyph " << n;
    EXPECT_EQ(s.src_x, index % 100 % 10 * 24) << what << " glyph " << n;
    EXPECT_EQ(s.src_y, index % 100 / 10 * 24) << what << " glyph " << n;
    EXPECT_EQ(s.x, x) << what << " glyph " << n;
    EXPECT_EQ(s.y, y) << what << " glyph " << n;
}

}  // namespace

TEST_F(Choice, AddFillsSlotsAndRefusesAThirteenth) {
    std::string s;
    for (int i = 0; i < 13; ++i) s += "choice_add @t, \"あ\"\n";
    s += "choice_add 0, \"いい\", @t\nt: end\n";
    std::vector<u8> bytes = assemble_script(s);
    testing::internal::CaptureStdout();
    {
        StopAtFirstFrame stop;
        use_bytes(bytes);
        vm_run_units();
        g_return_to_title = 0;
    }
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_game_state.choice_count, kChoiceSlots);
    EXPECT_NE(printed.find("refused"), std::string::npos) << printed;
    EXPECT_EQ(g_game_state.choice_target[0], bytes.size() - 4);
    EXPECT_EQ(std::string(g_game_state.choice_text[11]), sjis("あ"));
    drop_script();
}

TEST_F(Choice, ALabelIsNeeded) {
    std::vector<u8> bytes = assemble_script("choice_add 5, \"あ\"\nend");
    std::string printed = run_to_fatal([&] {
        use_bytes(bytes);
        vm_run_units();
    });
    EXPECT_NE(printed.find("no label"), std::string::npos) << printed;
    EXPECT_EQ(g_game_state.choice_count, 0);
    drop_script();
}

TEST_F(Choice, TextsAreCutToTheirField) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "あ";
    std::vector<u8> bytes = assemble_script("choice_add @t, \"" + text + "\"\nt: end");
    {
        StopAtFirstFrame stop;
        use_bytes(bytes);
        vm_run_units();
        g_return_to_title = 0;
    }
    EXPECT_EQ(vm_sjis_length(g_game_state.choice_text[0]), 38);
    drop_script();
}

TEST_F(Choice, AnEmptyListDoesNotWait) {
    std::vector<u8> bytes = assemble_script("choice\nlet v[1], 9\nend");
    // Also when a load put the game back onto it: the restore ends there
    // instead of rebuilding the screen before every pass.
    for (u8 after_load : {0, 1}) {
        SCOPED_TRACE(after_load == 1 ? "after a load" : "in play");
        g_game_state.game_vars[1] = 0;
        g_restore_flag = after_load;
        testing::internal::CaptureStdout();
        bool stepped_a_frame = false;
        {
            StopAtFirstFrame stop;
            use_bytes(bytes);
            try {
                vm_run_units();
            } catch (const VmThreadExit&) {
                stepped_a_frame = true;
            }
            g_return_to_title = 0;
        }
        EXPECT_NE(testing::internal::GetCapturedStdout().find("no choices"), std::string::npos);
        EXPECT_FALSE(stepped_a_frame);
        EXPECT_EQ(g_restore_flag, 0);
        EXPECT_EQ(g_game_state.game_vars[1], 9);
    }
    drop_script();
}

TEST_F(Choice, RowsAreNumberedInFullWidthDigits) {
    // Frame 3 ends the run with the list shown.
    run(choice_script(3), "", 3);
    EXPECT_EQ(g_game_state.choice_menu_open, 1);
    for (int row = 0; row < 3; ++row) {
        const ChoiceRowGlyphs& r = g_choice_rows[row];
        ASSERT_EQ(r.shown, 1);
        EXPECT_EQ(r.choice_index, row);
        int y = 342 + 26 * row;
        expect_glyph(r.first_glyph, static_cast<u16>(0x8250 + row), 70, y, "number");
        expect_glyph(r.first_glyph + 1, 0x8144, 96, y, "stop");
        expect_glyph(r.first_glyph + 2, 0x9149, 122, y, "text");  // 選
        EXPECT_EQ(r.end_glyph, r.first_glyph + 2 + (row % 2 == 0 ? 3 : 4));
    }
    EXPECT_EQ(g_choice_rows[3].shown, 0);
    EXPECT_EQ(g_sprites[591].w, 0);
    EXPECT_EQ(g_sprites[592].w, 0) << "three choices need no arrows";
}

TEST_F(Choice, KeyboardAndMousePicks) {
    struct Case {
        const char* what;
        std::string journal;
        int picked;  // v[1] - 1
        bool warped;
    } cases[] = {
        {"Down twice, Enter", "1 move 10 10\n" + key(5, "DOWN") + key(20, "DOWN") + key(40, "RETURN"), 1, true},
        {"Down at the last row stays", "1 move 10 10\n" + key(5, "DOWN") + key(20, "DOWN") + key(35, "DOWN") +
                                           key(50, "DOWN") + key(70, "RETURN"), 2, true},
        {"Up from none selects row 0", "1 move 10 10\n" + key(5, "UP") + key(40, "RETURN"), 0, true},
        {"mouse on row 2", "1 move 100 400\n10 press left\n11 release left\n", 2, false},
        {"mouse on row 1", "1 move 130 372\n10 press left\n11 release left\n", 1, false},
    };
    for (const Case& c : cases) {
        reset_message_state();
        run(choice_script(3), c.journal);
        EXPECT_EQ(g_game_state.game_vars[1], c.picked + 1) << c.what;
        EXPECT_TRUE(taken(100 + c.picked)) << c.what;
        EXPECT_EQ(g_game_state.choice_count, 0) << c.what;
        EXPECT_EQ(g_game_state.choice_menu_open, 0) << c.what;
        const MouseState* mouse = inp_get_mouse_state();
        EXPECT_EQ(mouse->client_x == 600 && mouse->client_y == 432, c.warped) << c.what;
    }
}

TEST_F(Choice, TakenChoicesAreCyanInTheNextList) {
    // Every branch comes back to the same list; the options mark taken choices (the default).
    std::string source = "top:\n";
    for (int i = 0; i < 3; ++i) source += "choice_add id=" + std::to_string(100 + i) + " @top, \"選択あ\"\n";
    source += "choice\nend\n";
    run(source, "1 move 100 372\n10 press left\n11 release left\n30 move 10 10\n", 40);
    EXPECT_TRUE(taken(101));
    EXPECT_EQ(g_game_state.choice_menu_open, 1) << "the list is shown again";
    for (int row = 0; row < 3; ++row) {
        const Sprite& number = g_sprites[kGlyphFirstSprite + g_choice_rows[row].first_glyph];
        const Sprite& text = g_sprites[kGlyphFirstSprite + g_choice_rows[row].end_glyph - 1];
        u8 red = row == 1 ? 0 : 255;
        EXPECT_EQ(number.r, red) << "row " << row;
        EXPECT_EQ(text.r, red) << "row " << row;
        EXPECT_EQ(text.g, 255) << "row " << row;
    }
}

TEST_F(Choice, SixChoicesScrollWithDownHeld) {
    // Down held from frame 5: rows 0-3 in turn, then two scrolls, ten frames apart.
    run(choice_script(6), "1 move 10 10\n5 key down DOWN\n90 key up DOWN\n" + key(100, "RETURN"), 300);
    EXPECT_EQ(g_game_state.game_vars[1], 6) << "the fourth row shows the sixth choice";
    EXPECT_TRUE(taken(105));
}

TEST_F(Choice, ScrolledListShowsTheUpArrowAndTwoDigitNumbers) {
    // Twelve choices scrolled to the end: choices 9 to 12 on the rows.
    run(choice_script(12), "1 move 10 10\n5 key down DOWN\n200 key up DOWN\n", 220);
    EXPECT_EQ(g_choice_rows[0].choice_index, 8);
    const ChoiceRowGlyphs& row1 = g_choice_rows[1];  // choice 10
    expect_glyph(row1.first_glyph, 0x8250, 70, 368, "tens");
    expect_glyph(row1.first_glyph + 1, 0x824F, 96, 368, "units");
    expect_glyph(row1.first_glyph + 2, 0x8144, 122, 368, "stop");
    expect_glyph(row1.first_glyph + 3, 0x9149, 148, 368, "text");
    // Frame 220 is in the shown half of the 40-frame blink.
    EXPECT_EQ(g_sprites[591].w, 64);
    EXPECT_EQ(g_sprites[591].src_y, 74);
    EXPECT_EQ(g_sprites[592].w, 0) << "nothing lies below";
}

TEST_F(Choice, TakenBitsStayInsideTheBitmap) {
    for (int id : {2399, 2400, 65535}) {
        reset_message_state();
        const SystemRecord before = g_system_record;
        run("choice_add id=" + std::to_string(id) + " @rest, \"あ\"\nchoice\nend\n" + kRest,
            "1 move 10 10\n" + key(5, "DOWN") + key(20, "RETURN"), 100);
        EXPECT_EQ(taken(id), id < kChoiceSeenBits) << id;
        EXPECT_EQ(std::memcmp(g_system_record.message_seen, before.message_seen, sizeof before.message_seen), 0) << id;
        EXPECT_EQ(g_game_state.choice_menu_open, 0) << id;
    }
}

TEST_F(Choice, ATextLongerThanItsRowIsCutToTheRow) {
    // 19 full-width characters (the 38 bytes a slot keeps) where the row has 18 cells.
    std::string long_text;
    for (int i = 0; i < 19; ++i) long_text += "あ";
    const std::string printed =
        run("choice_add id=100 @c0, \"" + long_text + "\"\nchoice_add id=101 @c1, \"い\"\nchoice\nend\n"
            "c0: jump @rest\nc1: jump @rest\n" + kRest, "", 3);
    EXPECT_EQ(count_lines_with(printed, "longer than its row"), 1) << printed;
    EXPECT_NE(printed.find("script 1, choice 1 of the list at 76: the text is longer than its row: 18 of its 19 "
                           "characters are shown\n"),
              std::string::npos)
        << printed;
    const ChoiceRowGlyphs& top = g_choice_rows[0];
    const ChoiceRowGlyphs& next = g_choice_rows[1];
    ASSERT_EQ(top.shown, 1);
    EXPECT_EQ(top.end_glyph - top.first_glyph, 2 + 18) << "the number, the stop and the 18 cells of the row";
    expect_glyph(top.end_glyph - 1, 0x82A0, 122 + 17 * 26, 342, "last cell");
    EXPECT_EQ(next.first_glyph, top.end_glyph);
    for (int n = 0; n < g_game_state.glyph_count; ++n) {
        const Sprite& s = g_sprites[kGlyphFirstSprite + n];
        int row = n < next.first_glyph ? 0 : 1;
        EXPECT_EQ(s.y, 342 + 26 * row) << "glyph " << n;
        EXPECT_EQ(s.active, 1) << "glyph " << n;
    }
    EXPECT_EQ(g_sprites[kGlyphFirstSprite + g_game_state.glyph_count].active, 0) << "nothing beyond the list";
}

// A text longer than a choice keeps is cut at the last whole character that
// fits, and the content author is told its length and what is kept.
TEST_F(Choice, ATextLongerThanAChoiceKeepsIsToldWhenAdded) {
    std::string long_text;
    for (int i = 0; i < 25; ++i) long_text += "あ";
    const std::string printed =
        run("choice_add id=100 @c0, \"" + long_text + "\"\nchoice_add id=101 @c1, \"い\"\nchoice\nend\n"
            "c0: jump @rest\nc1: jump @rest\n" + kRest, "", 3);
    EXPECT_EQ(count_lines_with(printed, "a choice keeps"), 1) << printed;
    EXPECT_NE(printed.find("script 1, choice 1 at 0: the text is 50 bytes long, a choice keeps its first 38\n"),
              std::string::npos)
        << printed;
    EXPECT_EQ(std::string(g_game_state.choice_text[0]), sjis(long_text).substr(0, 38));
}

// A text with bytes that are no character is told once, naming whose text it
// is: the message by its script and position, each choice of a twelve-choice
// list by its number, however often the scrolled list is laid out again.
TEST_F(Choice, ABadTextIsToldOnceNamingItsPlace) {
    const std::string message = sjis("あ") + "ab" + sjis("い");
    // Written byte by byte: the assembler refuses such bytes written as characters.
    std::string source = "msg 1 \"あ\\x61\\x62い\"\n";
    for (int i = 0; i < 12; ++i)
        source += "choice_add id=" + std::to_string(100 + i) + " @rest, \"\\x58\\x6" +
                  std::string(1, "123456789ABC"[i]) + "\"\n";  // Xa to Xl
    source += "choice\nend\n" + kRest;
    const std::vector<u8> bytes = assemble_script(source);
    const size_t message_at = std::string(bytes.begin(), bytes.end()).find(message);
    ASSERT_NE(message_at, std::string::npos);
    // The message passed, then Down held until the list has scrolled to its end.
    const std::string printed = run(source, key(5, "RETURN") + "20 key down DOWN\n220 key up DOWN\n", 240);
    EXPECT_EQ(g_choice_rows[3].choice_index, 11) << "the list reached its end";
    EXPECT_EQ(count_lines_with(printed, "MojiCodeError"), 13) << printed;
    EXPECT_NE(printed.find("MojiCodeError: script 1, the message at " + std::to_string(message_at) +
                           ": 2 bytes that make no character are skipped, the first (0x61) at byte 2 of 6\n"),
              std::string::npos)
        << printed;
    for (int choice = 1; choice <= 12; ++choice)
        EXPECT_EQ(count_lines_with(printed, "MojiCodeError: script 1, choice " + std::to_string(choice) + " of the list at "),
                  1)
            << "choice " << choice << "\n" << printed;
}
