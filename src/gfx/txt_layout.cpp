// Shift-JIS text laid out into glyph sprites: text codes, Japanese line breaking,
// the hanging indent and the full-screen centred lines.
#include "gfx/txt_layout.h"

#include <algorithm>
#include <iterator>

#include "gfx/txt_text_errors.h"
#include "plat_log.h"
#include "script/vm_game_state.h"
#include "gfx/gfx_run_state.h"

s32 g_compact_lines = 0;
s32 g_fs_pen_x = 0;
s32 g_fs_pen_y = 0;
s32 g_fs_text_y = 0;

namespace {

constexpr u16 kNoLineStartChars[] = {
    0x8141, 0x8142, 0x8143, 0x8144, 0x8148, 0x8149, 0x814A, 0x814B, 0x8158, 0x815B, 0x8166,
    0x8168, 0x816A, 0x816C, 0x816E, 0x8170, 0x8172, 0x8174, 0x8176, 0x8178, 0x817A, 0x81F4,
    0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82C1, 0x82E1, 0x82E3, 0x82E5, 0x82EC, 0x8340,
    0x8342, 0x8344, 0x8346, 0x8348, 0x8362, 0x8383, 0x8385, 0x8387, 0x838E, 0x8395, 0x8396,
};
static_assert(std::size(kNoLineStartChars) == 44);
constexpr u16 kNoLineEndChars[] = {0x8165, 0x8167, 0x8169, 0x816B, 0x816D, 0x816F, 0x8171, 0x8173, 0x8175, 0x8177, 0x8179};
constexpr u16 kIndentBrackets[] = {0x8175, 0x8177, 0x8169};
constexpr u16 kIdeographicSpace = 0x8140;

template <size_t N>
int in_set(const u16 (&set)[N], u16 code) {
    return std::find(std::begin(set), std::end(set), code) != std::end(set) ? 1 : 0;
}

enum class LineState { normal, after_auto_break, after_explicit_break };

// Reads text bytes safely: positions past the end are 0.
struct TextCursor {
    const u8* text;
    int length;
    u8 at(int i) const { return i >= 0 && i < length ? text[i] : 0; }
    bool is_break(int i) const { return i + 1 < length && text[i] == '|' && text[i + 1] == '|'; }
    // The two-byte code at i; past the end: 0, which is in no set.
    u16 code(int i) const { return i + 1 < length ? static_cast<u16>(text[i] << 8 | text[i + 1]) : 0; }
};

bool is_lead_byte(u8 b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The bytes a malformed character takes: a lead byte with its trail, or one byte.
int bad_char_bytes(const TextCursor& t, int i) {
    u8 trail = t.at(i + 1);
    bool trail_ok = (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC);
    return is_lead_byte(t.at(i)) && i + 1 < t.length && trail_ok ? 2 : 1;
}

// The bytes at i that take no cell: a colour code, a lone '|', a stray single
// byte or a code off the grid. 0 at a glyph, at "||" and at the end.
int cellless_bytes(const TextCursor& t, int i) {
    if (i >= t.length) return 0;
    u8 b = t.at(i);
    if (b == '|') return t.is_break(i) ? 0 : 1;
    if (b == 'c') return 2;
    if (b < 0x80) return 1;
    if (i + 1 >= t.length || !txt_is_grid_code(t.code(i))) return bad_char_bytes(t, i);
    return 0;
}

// The character codes that follow byte index next, in the cells they would take:
// codes in between take no cell, so they are stepped over; "||" and the end of
// the text read as 0, which is in no set.
struct CharsAhead {
    const TextCursor& t;
    int at;
    explicit CharsAhead(const TextCursor& cursor, int next) : t(cursor), at(next) { settle(); }
    u16 code() const { return at < t.length && !t.is_break(at) ? t.code(at) : 0; }
    void step() {
        if (code() == 0) return;
        at += 2;
        settle();
    }
private:
    void settle() {
        for (int n = cellless_bytes(t, at); n > 0; n = cellless_bytes(t, at)) at += n;
    }
};

// "cw" goes back to the colour the text was laid out in: white on an unread
// line, the read colour on a read one, so a coloured word ends where it ends.
u32 colour_of_letter(u8 letter, u32 current, u32 base) {
    switch (letter) {
    case 'w': return base;
    case 'y': return kTextYellow;
    case 'r': return kTextRed;
    case 'g': return kTextGreen;
    case 'b': return kTextBlue;
    default: return current;
    }
}

// Whether c, about to stand at pen x on a line ending at limit, must move to the
// next line. next is the byte index right after c; the j-th character after c
// would stand at x + 26 j.
bool must_break_before(const TextCursor& t, u16 c, int next, int x, int limit) {
    CharsAhead ahead(t, next);
    if (txt_is_no_line_end(c)) {
        if (x >= limit - kTextCellPitch) return true;
        for (int j = 1;; ++j, ahead.step()) {
            int pos = x + kTextCellPitch * j;
            if (txt_is_no_line_end(ahead.code())) {
                if (pos >= limit - kTextCellPitch) return true;
                continue;
            }
            if (pos < limit - kTextCellPitch) return false;
            ahead.step();
            return txt_is_no_line_start(ahead.code());
        }
    }
    if (txt_is_no_line_start(c)) return false;
    for (int j = 1; txt_is_no_line_start(ahead.code()); ++j, ahead.step())
        if (x + kTextCellPitch * j >= limit) return true;
    return false;
}

int hanging_indent(const TextCursor& t) {
    return g_game_state.name_shown != 0 && txt_is_indent_bracket(t.code(0)) ? kTextCellPitch : 0;
}

int line_pitch() { return g_compact_lines != 0 ? 26 : 30; }

// Whether the full glyph table has been reported since the counter last stood
// below 320; one line tells of a page that overflows, not one per lost glyph.
bool g_glyph_overflow_reported = false;

// Places one glyph with the next glyph number; past the 320th nothing is placed.
void place_glyph(u16 code, int x, int y, u32 colour, int delay) {
    u16& count = g_game_state.glyph_count;
    if (count < kGlyphSpriteCount) {
        g_glyph_overflow_reported = false;
        txt_put_glyph(code, x, y, colour, delay, count);
        count = static_cast<u16>(count + 1);
    }
    if (count >= kGlyphSpriteCount && !g_glyph_overflow_reported) {
        plat_print("MOJI OVER!!\n");
        g_glyph_overflow_reported = true;
    }
}

// Steps over what is not a glyph at byte i: a colour code (taken into *colour
// when one is given, "cw" going back to base), a stray single byte or a code
// off the grid (each a text error). Returns false, leaving i alone, at a glyph
// or a '|'.
bool skip_non_glyph(const TextCursor& t, int& i, u32* colour, u32 base) {
    u8 b = t.at(i);
    if (b == '|') return false;
    if (b == 'c') {
        if (i + 1 >= t.length) txt_bad_text_bytes(i, 1);  // a colour code cut off by the end of the text
        else if (colour != nullptr) *colour = colour_of_letter(t.at(i + 1), *colour, base);
        i += 2;
        return true;
    }
    int bytes = cellless_bytes(t, i);
    if (bytes == 0) return false;
    txt_bad_text_bytes(i, bytes);
    i += bytes;
    return true;
}

}  // namespace

int txt_is_no_line_start(u16 code) { return in_set(kNoLineStartChars, code); }
int txt_is_no_line_end(u16 code) { return in_set(kNoLineEndChars, code); }
int txt_is_indent_bracket(u16 code) { return in_set(kIndentBrackets, code); }

int txt_count_line_chars(const char* text, int length, int width, int indent) {
    txt_begin_text(text, length);  // its bad bytes are said in one line at the end
    const TextCursor t{reinterpret_cast<const u8*>(text), length};
    const int start_n = indent > 0 ? 1 : 0;
    int n = start_n;
    int i = 0;
    while (i < length && n < kTextMaxLineCells) {
        u8 b = t.at(i);
        if (b == '|') {
            if (t.is_break(i)) break;
            i += 1;
            continue;
        }
        if (skip_non_glyph(t, i, nullptr, 0)) continue;
        u16 c = t.code(i);
        i += 2;
        const int x = kTextCellPitch * n;
        if (txt_is_no_line_end(c) && must_break_before(t, c, i, x, width)) break;
        if (txt_is_no_line_start(c)) {
            n += 1;
            continue;
        }
        int fitted = 0;
        bool overflow = false;
        CharsAhead ahead(t, i);
        for (int j = 1; txt_is_no_line_start(ahead.code()); ++j, ahead.step()) {
            if (x + kTextCellPitch * j >= width) {
                overflow = true;
                break;
            }
            ++fitted;
        }
        if (overflow) {
            // A first character never moves on: it keeps the closing marks that still fit.
            if (n == start_n) n = 1 + fitted;
            break;
        }
        n += 1;
    }
    txt_end_text();
    return std::min(n, kTextMaxLineCells);
}

void txt_layout_message(const char* text, int length, int x, int y, int width, u32 colour, int delay_step) {
    txt_begin_text(text, length);  // its bad bytes are said in one line at the end
    const TextCursor t{reinterpret_cast<const u8*>(text), length};
    const u32 base = colour;
    const int x0 = x, limit = x0 + width;
    const int indent = hanging_indent(t), pitch = line_pitch();
    u16 pen_x = static_cast<u16>(x), pen_y = static_cast<u16>(y);
    auto new_line = [&] {
        pen_x = static_cast<u16>(x0 + indent);
        pen_y = static_cast<u16>(pen_y + pitch);
    };
    LineState state = LineState::normal;
    int delay = 0;
    int i = 0;
    while (i < length) {
        u8 b = t.at(i);
        if (b == '|') {
            if (t.is_break(i)) {
                new_line();
                state = LineState::after_explicit_break;
                i += 2;
            } else {
                i += 1;
            }
            continue;
        }
        if (skip_non_glyph(t, i, &colour, base)) continue;
        u16 c = t.code(i);
        i += 2;
        if (state != LineState::after_explicit_break && must_break_before(t, c, i, pen_x, limit)) new_line();
        if (state == LineState::after_auto_break && c == kIdeographicSpace) continue;
        state = LineState::normal;
        place_glyph(c, pen_x, pen_y, colour, delay);
        delay += delay_step;
        pen_x = static_cast<u16>(pen_x + kTextCellPitch);
        if (pen_x >= limit && !t.is_break(i)) {
            new_line();
            state = LineState::after_auto_break;
        }
    }
    txt_end_text();
}

void txt_layout_fullscreen_text(const char* text, int length, int x, int y, int width, u32 colour, int delay_step) {
    txt_begin_text(text, length);  // its bad bytes are said in one line at the end
    const TextCursor t{reinterpret_cast<const u8*>(text), length};
    const u32 base = colour;
    const int indent = hanging_indent(t), pitch = line_pitch();
    const bool centre = g_game_state.fs_mode == 1 && g_game_state.fs_centre == 1;
    int x0 = x;
    int line_w = kTextCellPitch * txt_count_line_chars(text, length, width, 0);
    if (centre) x0 = (kScreenWidth - line_w) / 2;
    u16 pen_x = static_cast<u16>(x0), pen_y = static_cast<u16>(y);
    // Counts the line that starts at byte from and centres it when asked.
    auto count_next_line = [&](int from) {
        int left = length - from;
        line_w = kTextCellPitch * txt_count_line_chars(text + from, left, std::min(546, kTextCellPitch * left), indent);
        if (centre) x0 = (kScreenWidth - line_w) / 2;
    };
    auto new_line = [&] {
        pen_x = static_cast<u16>(x0 + indent);
        pen_y = static_cast<u16>(pen_y + pitch);
    };
    LineState state = LineState::normal;
    int delay = 0;
    int i = 0;
    while (i < length) {
        u8 b = t.at(i);
        if (b == '|') {
            if (t.is_break(i)) {
                i += 2;
                count_next_line(i);
                new_line();
                state = LineState::after_explicit_break;
            } else {
                i += 1;
            }
            continue;
        }
        if (skip_non_glyph(t, i, &colour, base)) continue;
        u16 c = t.code(i);
        i += 2;
        if (state == LineState::after_auto_break && c == kIdeographicSpace) continue;
        state = LineState::normal;
        place_glyph(c, pen_x, pen_y, colour, delay);
        delay += delay_step;
        pen_x = static_cast<u16>(pen_x + kTextCellPitch);
        g_fs_pen_x = pen_x;
        g_fs_pen_y = pen_y;
        if (pen_x >= x0 + line_w) {
            count_next_line(i);
            if (!t.is_break(i)) {
                new_line();
                state = LineState::after_auto_break;
            }
        }
    }
    if (g_game_state.fs_mode == 1) g_fs_text_y += pen_y - y;
    txt_end_text();
}

void txt_reset_layout_state() { g_glyph_overflow_reported = false; }
