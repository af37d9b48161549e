// The message history: lines cut at 42 bytes and at "||", names, the drop of
// the oldest lines, the line kinds and the save previews.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plat_text.h"
#include "script/vm_fullscreen.h"
#include "script/vm_game_state.h"
#include "ui/ui_history.h"

namespace {

// Converts UTF-8 test text to Shift-JIS; a failed conversion fails the current test. Each kana
// used here comes out as two bytes, which the byte counts in the cases rely on.
std::string sjis(const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(plat_utf8_to_sjis(utf8, out)) << utf8;
    return out;
}

std::string repeat(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

// Adds text from a buffer of exactly its size, so that a read past the end shows under the sanitizer.
void add(const std::string& text, u16 voice = 0, u8 is_name = 0) {
    std::vector<char> exact(text.begin(), text.end());
    // The length is passed explicitly, so the history must not rely on a terminator.
    ui_add_line_history(exact.data(), static_cast<int>(exact.size()), voice, is_name);
}

// Builds the text from the stored length, not from a terminator, so only the line's own bytes are
// compared.
std::string line_text(int i) { return std::string(g_history_lines[i].text, g_history_lines[i].length); }

class History : public ::testing::Test {
protected:
    // Both the history and the full-screen page flag are globals. Clearing them before and after
    // each test keeps the tests independent.
    void SetUp() override {
        g_fs_page_open = 0;
        ui_clear_line_history();
    }
    void TearDown() override { SetUp(); }
};

}  // namespace

// A row holds 21 two-byte characters, or 42 bytes, so 100 characters make four rows of 21 and one
// of 16. "||" ends a row and is dropped, so a trailing break gives an empty last row and an empty
// message one empty row. A lone final lead byte is kept. "cy" counts as one step, so only 20
// characters follow it in the first row. Every row carries the message's voice.
TEST_F(History, MessagesAreCutIntoRowsOf21CharactersAndAtBreaks) {
    const std::string a = sjis("あ"), b = sjis("い");
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"100 characters", repeat(a, 100), {repeat(a, 21), repeat(a, 21), repeat(a, 21), repeat(a, 21), repeat(a, 16)}},
        {"exactly 21", repeat(a, 21), {repeat(a, 21)}},
        {"a||b", a + "||" + b, {a, b}},
        {"trailing break", a + "||", {a, ""}},
        {"empty message", "", {""}},
        {"break after a full row", repeat(a, 21) + "||" + b, {repeat(a, 21), b}},
        {"odd length", a + "\x82", {a + "\x82"}},
        {"colour code counts as a step", "cy" + repeat(a, 21), {"cy" + repeat(a, 20), a}},
    };
    for (const Case& c : cases) {
        ui_clear_line_history();
        add(c.text, 7);
        ASSERT_EQ(g_history_count, static_cast<int>(c.lines.size())) << c.what;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(line_text(static_cast<int>(i)), c.lines[i]) << c.what << " line " << i;
            EXPECT_EQ(g_history_lines[i].voice, 7) << c.what;
            EXPECT_EQ(g_history_lines[i].is_name, 0) << c.what;
        }
    }
}

// A name is a single line of at most 63 bytes. 31 characters plus "x" fit exactly. 32 or 40
// characters are cut to 62 bytes, since a 63rd byte would split a character. The voice passed in,
// 9, is not stored for names.
TEST_F(History, NamesAreOneLineCutOnACharacterBoundary) {
    const std::string a = sjis("あ");
    struct Case {
        std::string name;
        size_t kept;
    } cases[] = {{a + a, 4}, {repeat(a, 31) + "x", 63}, {repeat(a, 32), 62}, {repeat(a, 40), 62}};
    for (const Case& c : cases) {
        ui_clear_line_history();
        add(c.name, 9, 1);
        ASSERT_EQ(g_history_count, 1);
        EXPECT_EQ(line_text(0), c.name.substr(0, c.kept));
        EXPECT_EQ(g_history_lines[0].is_name, 1);
        EXPECT_EQ(g_history_lines[0].voice, 0) << "a name line carries no voice";
    }
}

TEST_F(History, FiveOldestLinesGoAt495AndWhenAMessageReaches500) {
    const std::string a = sjis("あ");
    for (int i = 0; i < 495; ++i) add("L" + std::to_string(i));
    ASSERT_EQ(g_history_count, 495);
    add(a);
    EXPECT_EQ(g_history_count, 491);
    EXPECT_EQ(line_text(0), "L5") << "line 5 moved to the front";
    EXPECT_EQ(line_text(489), "L494");
    EXPECT_EQ(line_text(490), a);
    for (int i = 491; i < kHistoryLineCount; ++i) EXPECT_EQ(g_history_lines[i].length, 0);

    // From 494 lines a message of seven rows fills the table and drops again before its seventh.
    while (g_history_count < 494) add(a);
    add(repeat(a, 21 * 6) + sjis("い"));
    EXPECT_EQ(g_history_count, 496);
    EXPECT_EQ(line_text(495), sjis("い"));
    EXPECT_EQ(line_text(494), repeat(a, 21));
}

// Kind 0 is recorded in window mode. Kind 2 is recorded when full-screen mode is on with a page
// open.
TEST_F(History, LinesRecordTheModeTheyWereAddedIn) {
    add(sjis("あ"));
    g_game_state.fs_mode = 1;
    g_fs_page_open = 1;
    add(sjis("い"));
    EXPECT_EQ(g_history_lines[0].kind, 0);
    EXPECT_EQ(g_history_lines[1].kind, 2);
}

// The preview returns whether the line is a name and copies its text. The buffer is first filled
// with 'x', so a missing terminator would show in the compared string.
TEST_F(History, SavePreviews) {
    const std::string name = sjis("語り手"), window = sjis("窓"), page = sjis("頁");
    char text[64];
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> lines;  // text and kind (0 window, 2 page), the first a name
        u8 fs_mode, choice_open;
        std::string preview;
        int is_name;
    } cases[] = {
        {"window mode: the newest line", {{name, 0}, {window, 0}}, 0, 0, window, 0},
        {"the newest line is a name", {{window, 0}, {name, 0}}, 0, 0, name, 1},
        {"a choice list is open", {{window, 0}}, 0, 1, "", 0},
        {"full-screen: the newest page line", {{page, 2}, {window, 0}}, 1, 0, page, 0},
        {"full-screen without page lines: line 0", {{name, 0}, {window, 0}}, 1, 0, name, 1},
        {"empty history", {}, 0, 0, "", 0},
    };
    for (const Case& c : cases) {
        ui_clear_line_history();
        // Each case starts from a default game state, so flags from the previous case cannot carry
        // over.
        g_game_state = GameState{};
        for (size_t i = 0; i < c.lines.size(); ++i) {
            // Kind 2 lines are made by switching full-screen mode and the page flag on just while
            // adding them.
            g_game_state.fs_mode = c.lines[i].second != 0 ? 1 : 0;
            g_fs_page_open = c.lines[i].second != 0 ? 1 : 0;
            add(c.lines[i].first, 0, c.lines[i].first == name ? 1 : 0);
        }
        // The flags are reset before the preview, so only the case's mode and choice flag decide
        // which line is previewed.
        g_fs_page_open = 0;
        g_game_state.fs_mode = c.fs_mode;
        g_game_state.choice_menu_open = c.choice_open;
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(ui_last_history_text(text, sizeof text), c.is_name) << c.what;
        EXPECT_EQ(std::string(text), c.preview) << c.what;
    }
}

// Six bytes leave five for text plus a terminator. Two-byte characters fit only twice, in 4 bytes,
// so the third is dropped whole.
TEST_F(History, PreviewIsCutToTheCallersRoom) {
    add(sjis("あいう"));
    char text[6];
    ui_last_history_text(text, sizeof text);
    EXPECT_EQ(std::string(text), sjis("あい")) << "5 bytes of room hold two characters, never half of one";
}
