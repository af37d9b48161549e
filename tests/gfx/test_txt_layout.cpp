// Message and full-screen text layout: codes, line breaking, indent, centring, limits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/gfx_sprites.h"
#include "gfx/txt_layout.h"
#include "plat_text.h"
#include "script/vm_game_state.h"

namespace {

// One placed glyph as read back from its sprite: the Shift_JIS code, the position, the ARGB colour
// and the appearance delay.
struct Placed {
    u16 code;
    int x, y;
    u32 colour;
    int delay;
};

// EXPECT rather than ASSERT lets a failed conversion be reported while the test goes on with
// whatever was returned.
std::string sjis(const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(plat_utf8_to_sjis(utf8, out)) << utf8;
    return out;
}

std::string repeat(const std::string& utf8, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += utf8;
    return s;
}

// Joins the first two Shift_JIS bytes with the lead byte high, so あ gives 0x82A0. The text must
// convert to at least two bytes.
u16 code_of(const std::string& utf8) {
    std::string s = sjis(utf8);
    return static_cast<u16>(static_cast<u8>(s[0]) << 8 | static_cast<u8>(s[1]));
}

// The glyphs a layout placed, from their sprites (code recovered from the cell).
std::vector<Placed> placed_glyphs() {
    std::vector<Placed> out;
    // Reads no further than the glyph sprite range, even when glyph_count is larger.
    for (int n = 0; n < g_game_state.glyph_count && n < kGlyphSpriteCount; ++n) {
        const Sprite& s = g_sprites[kGlyphFirstSprite + n];
        // A page holds 100 cells of 24 pixels, ten to a row. あ on page 2, at src_y 192 and src_x
        // 72, gives 200 + 80 + 3 = 283.
        int index = s.picture_slot * 100 + s.src_y / 24 * 10 + s.src_x / 24;
        // The index counts 94 cells per JIS row, starting at 0x21. So 283 is row 0x21 + 3 = 0x24
        // and column 0x21 + 1 = 0x22.
        u16 jis = static_cast<u16>((0x21 + index / 94) << 8 | (0x21 + index % 94));
        int row = jis >> 8, col = jis & 0xFF;
        // This is the standard JIS to Shift_JIS step. For row 0x24 the lead byte is 0x25 / 2 +
        // 0x70 = 0x82. An even row adds 0x7E to the column, so 0x22 + 0x7E = 0xA0, and the code is
        // 0x82A0.
        int s1 = (row + 1) / 2 + (row <= 0x5E ? 0x70 : 0xB0);
        int s2 = (row & 1) != 0 ? col + (col <= 0x5F ? 0x1F : 0x20) : col + 0x7E;
        // Colour is packed as alpha, red, green, blue, from the high byte down.
        u32 colour = static_cast<u32>(s.a) << 24 | static_cast<u32>(s.r) << 16 | static_cast<u32>(s.g) << 8 | s.b;
        out.push_back({static_cast<u16>(s1 << 8 | s2), s.x, s.y, colour, s.glyph_delay});
    }
    return out;
}

class TextLayout : public testing::Test {
protected:
    // g_compact_lines and g_fs_text_y are globals the layout reads or writes, so they go back to
    // zero along with the sprites and the game state.
    void SetUp() override {
        gfx_clear_all_sprites();
        g_game_state = GameState{};
        g_compact_lines = 0;
        g_fs_text_y = 0;
    }
    void TearDown() override {
        gfx_clear_all_sprites();
    }
    // glyph_count is zeroed so each call places its first glyph in the first glyph sprite. The box
    // is the message window at x 28, y 338, 546 wide, in white.
    std::vector<Placed> message(const std::string& text, int delay_step = 0) {
        g_game_state.glyph_count = 0;
        txt_layout_message(text.data(), static_cast<int>(text.size()), 28, 338, 546, 0xFFFFFFFF, delay_step);
        return placed_glyphs();
    }
};

}  // namespace

TEST_F(TextLayout, LineBreakingCases) {
    const std::string a = "あ";
    struct Case {
        const char* what;
        std::string text;
        int name_shown;
        std::vector<std::pair<int, std::pair<int, int>>> at;  // glyph number -> (x, y)
        int count;
    };
    // A closing mark may not start a line, so い moves down together with 。 and 」, and glyph 19
    // ends the first line at 522. An opening bracket may not end a line. With a name shown, the
    // 26-pixel hanging indent puts continuation lines at x 54. Colour codes and | take no cell.
    const Case cases[] = {
        {"21 glyphs a line", sjis(repeat(a, 22)), 0, {{20, {548, 338}}, {21, {28, 368}}}, 22},
        {"character moves with its closing marks", sjis(repeat(a, 20) + "い。」"), 0,
         {{19, {522, 338}}, {20, {28, 368}}, {21, {54, 368}}, {22, {80, 368}}}, 23},
        {"opening bracket in the last cell", sjis(repeat(a, 20) + "「い"), 0, {{20, {28, 368}}}, 22},
        {"opening bracket before the last character and a full stop", sjis(repeat(a, 19) + "「い。"), 0,
         {{18, {496, 338}}, {19, {28, 368}}, {20, {54, 368}}, {21, {80, 368}}}, 22},
        {"spaces after an automatic line end dropped", sjis(repeat(a, 21) + "　　い"), 0, {{21, {28, 368}}}, 22},
        {"spaces after || kept", sjis(a) + "||" + sjis("　　い"), 0, {{1, {28, 368}}, {2, {54, 368}}, {3, {80, 368}}}, 4},
        {"hanging indent with a name", sjis("「" + repeat(a, 25)), 1, {{21, {54, 368}}}, 26},
        {"no indent without a name", sjis("「" + repeat(a, 25)), 0, {{21, {28, 368}}}, 26},
        {"|| at the line end makes one break", sjis(repeat(a, 21)) + "||" + sjis(a), 0, {{21, {28, 368}}}, 22},
        {"lone | skipped", sjis(a) + "|" + sjis(a), 0, {{1, {54, 338}}}, 2},
        {"bytes below 0x80 are errors", sjis(a) + "A" + sjis(a), 0, {{1, {54, 338}}}, 2},
        {"half-width katakana is one bad byte", sjis(a) + "\xB1" + sjis(a), 0, {{1, {54, 338}}}, 2},
        {"lead byte at the end", sjis(a) + "\x82", 0, {{0, {28, 338}}}, 1},
        {"colour code at the end", sjis(a) + "c", 0, {{0, {28, 338}}}, 1},
        {"lead byte outside the grid", sjis(a) + "\xF0\x40" + sjis(a), 0, {{1, {54, 338}}}, 2},
        {"a colour code before a closing mark takes no cell", sjis(repeat(a, 20) + "い") + "cw" + sjis("。"), 0,
         {{20, {28, 368}}, {21, {54, 368}}}, 22},
        {"codes between closing marks take no cell", sjis(repeat(a, 19) + "い。") + "cr|" + sjis("」"), 0,
         {{19, {28, 368}}, {21, {80, 368}}}, 22},
        {"a colour code after an opening bracket takes no cell", sjis(repeat(a, 19) + "「") + "cy" + sjis("い。"), 0,
         {{19, {28, 368}}, {20, {54, 368}}}, 22},
    };
    // Each case reuses the sprites of the one before, but placed_glyphs reads only as many as the
    // new layout's glyph_count.
    for (const Case& c : cases) {
        g_game_state.name_shown = static_cast<u8>(c.name_shown);
        std::vector<Placed> glyphs = message(c.text);
        // The count is asserted first so that the indexes below stay within the vector.
        ASSERT_EQ(static_cast<int>(glyphs.size()), c.count) << c.what;
        for (auto [n, xy] : c.at) {
            EXPECT_EQ(glyphs[static_cast<size_t>(n)].x, xy.first) << c.what << " glyph " << n;
            EXPECT_EQ(glyphs[static_cast<size_t>(n)].y, xy.second) << c.what << " glyph " << n;
        }
    }
}

// A colour code is the byte c followed by one letter, and neither takes a cell, so う sits at 28 +
// 2 * 26 = 80. With step 3, glyph k waits 3 * k frames.
TEST_F(TextLayout, ColourCodesAndDelays) {
    std::vector<Placed> glyphs = message(sjis("あ") + "cy" + sjis("い") + "cx" + sjis("う") + "cr" + sjis("え"), 3);
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_EQ(glyphs[0].colour, kTextWhite);
    EXPECT_EQ(glyphs[1].colour, kTextYellow);
    EXPECT_EQ(glyphs[2].colour, kTextYellow);  // an unknown letter keeps the colour
    EXPECT_EQ(glyphs[3].colour, kTextRed);
    EXPECT_EQ(glyphs[2].x, 80);  // both code bytes are consumed
    for (int k = 0; k < 4; ++k) EXPECT_EQ(glyphs[static_cast<size_t>(k)].delay, 3 * k);
    EXPECT_EQ(glyphs[1].code, code_of("い"));
}

TEST_F(TextLayout, CompactLinesAndGlyphLimit) {
    // With compact lines the line step is 26 instead of 30, so the second line is at 338 + 26.
    g_compact_lines = 1;
    std::vector<Placed> glyphs = message(sjis(repeat("あ", 22)));
    EXPECT_EQ(glyphs[21].y, 338 + 26);
    g_compact_lines = 0;
    // At 319 glyphs only one more is placed; the counter stays at 320, and the
    // full table is told once for the page, not once per glyph lost.
    g_game_state.glyph_count = 319;
    // Of あいう only あ fits, into the last glyph sprite, 319, at x 28. The second call, one line
    // lower, finds the table already full.
    std::string text = sjis("あいう");
    testing::internal::CaptureStdout();
    txt_layout_message(text.data(), static_cast<int>(text.size()), 28, 338, 546, 0xFFFFFFFF, 0);
    txt_layout_message(text.data(), static_cast<int>(text.size()), 28, 368, 546, 0xFFFFFFFF, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "MOJI OVER!!\n");
    EXPECT_EQ(g_game_state.glyph_count, 320);
    EXPECT_EQ(g_sprites[kGlyphFirstSprite + 319].active, 1);
    EXPECT_EQ(g_sprites[kGlyphFirstSprite + 319].x, 28);
    EXPECT_EQ(g_sprites[kGlyphFirstSprite + 320].active, 0);  // the first front-end sprite is untouched
}

// Counts the cells a line can take, indent included. Width 78 is three cells, yet あいう。 gives 2,
// because う must move down with its 。. At width 52 only one 。 fits after あ, which again gives 2.
TEST_F(TextLayout, CountLineChars) {
    struct Case { const char* what; std::string text; int width, indent, expected; };
    const Case cases[] = {
        {"plain text stops at 21", sjis(repeat("あ", 30)), 546, 0, 21},
        {"stops at ||", sjis("あい") + "||" + sjis("う"), 546, 0, 2},
        {"narrow width with closing marks", sjis("あいう。"), 78, 0, 2},
        {"first character keeps the marks that fit", sjis("あ。。"), 52, 0, 2},
        {"indent counts one cell", sjis("あい"), 546, 26, 3},
        {"opening bracket at the line end", sjis(repeat("あ", 20) + "「い"), 546, 0, 20},
        {"codes are skipped", "cy" + sjis("あ") + "|" + sjis("い"), 546, 0, 2},
        {"a colour code before a closing mark takes no cell", sjis(repeat("あ", 20) + "い") + "cw" + sjis("。"), 546, 0, 20},
        {"a colour code inside an opening bracket's look-ahead", sjis(repeat("あ", 19) + "「") + "cy" + sjis("い。"), 546, 0, 19},
    };
    for (const Case& c : cases)
        EXPECT_EQ(txt_count_line_chars(c.text.data(), static_cast<int>(c.text.size()), c.width, c.indent), c.expected) << c.what;
}

// Centring assumes a 640-pixel screen. A full line of 21 cells is 546 wide and starts at (640 -
// 546) / 2 = 47. The four-glyph second line is 104 wide and starts at 268, one line step lower at
// 106.
TEST_F(TextLayout, FullScreenCentring) {
    g_game_state.fs_mode = 1;
    g_game_state.fs_centre = 1;
    std::string text = sjis(repeat("あ", 25));
    txt_layout_fullscreen_text(text.data(), static_cast<int>(text.size()), 34, 76, 546, 0xFFFFFFFF, 0);
    std::vector<Placed> glyphs = placed_glyphs();
    ASSERT_EQ(glyphs.size(), 25u);
    EXPECT_EQ(glyphs[0].x, 47);
    EXPECT_EQ(glyphs[20].x, 47 + 20 * 26);
    EXPECT_EQ(glyphs[21].x, 268);
    EXPECT_EQ(glyphs[21].y, 106);
    // The pen is left just after the last glyph, at 268 + 4 cells.
    EXPECT_EQ(g_fs_pen_x, 268 + 4 * 26);
    EXPECT_EQ(g_fs_pen_y, 106);
    EXPECT_EQ(g_fs_text_y, 60);  // two lines, each ending with its line break
    // "||" centres the line after it on its own.
    g_game_state.glyph_count = 0;
    std::string lines = sjis("あい") + "||" + sjis("うえお");
    txt_layout_fullscreen_text(lines.data(), static_cast<int>(lines.size()), 34, 76, 546, 0xFFFFFFFF, 0);
    glyphs = placed_glyphs();
    ASSERT_EQ(glyphs.size(), 5u);
    EXPECT_EQ(glyphs[0].x, (640 - 52) / 2);
    EXPECT_EQ(glyphs[2].x, (640 - 78) / 2);
    EXPECT_EQ(glyphs[2].y, 106);
    // Without centring the lines start at the given x.
    g_game_state.fs_centre = 0;
    // The layout adds to glyph_count, so it is zeroed by hand before each new layout.
    g_game_state.glyph_count = 0;
    txt_layout_fullscreen_text(text.data(), static_cast<int>(text.size()), 34, 76, 546, 0xFFFFFFFF, 0);
    glyphs = placed_glyphs();
    EXPECT_EQ(glyphs[0].x, 34);
    EXPECT_EQ(glyphs[21].x, 34);
}
