// The message history: names and messages cut into backlog rows of at most
// 21 full-width characters, the oldest lines dropped five at a time.
#include "ui/ui_history.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "script/vm_fullscreen.h"
#include "script/vm_game_state.h"
#include "script/vm_message.h"
#include "ui/ui_run_state.h"

HistoryLine g_history_lines[kHistoryLineCount];
s32 g_history_count = 0;

namespace {

// Per game, beside the lines and kept in step with them: where each came from.
TextPlace g_history_sources[kHistoryLineCount];

constexpr int kDropLines = 5;
constexpr int kDropAt = kHistoryLineCount - kDropLines;  // 495

void drop_oldest_lines() {
    std::memmove(g_history_lines, g_history_lines + kDropLines, sizeof(HistoryLine) * kDropAt);
    std::copy(g_history_sources + kDropLines, g_history_sources + kHistoryLineCount, g_history_sources);
    g_history_count -= kDropLines;
    std::memset(g_history_lines + g_history_count, 0, sizeof(HistoryLine) * (kHistoryLineCount - g_history_count));
    std::fill(g_history_sources + g_history_count, g_history_sources + kHistoryLineCount, TextPlace{});
}

void store_line(const char* text, int length, u16 voice, u8 is_name, const TextPlace& source) {
    if (g_history_count >= kHistoryLineCount) drop_oldest_lines();
    g_history_sources[g_history_count] = source;
    HistoryLine& line = g_history_lines[g_history_count++];
    std::memset(&line, 0, sizeof line);
    if (length > 0) std::memcpy(line.text, text, static_cast<size_t>(length));
    line.length = static_cast<u16>(length);
    line.voice = voice;
    line.is_name = is_name;
    line.kind = static_cast<u8>(g_game_state.fs_mode + g_fs_page_open);
}

bool is_break(const char* text, int length, int at) { return at + 1 < length && text[at] == '|' && text[at + 1] == '|'; }

void add_message(const char* text, int length, u16 voice, const TextPlace& source) {
    int line_start = 0, at = 0;
    for (;;) {
        if (at >= length) {
            store_line(text + line_start, at - line_start, voice, 0, source);  // stored even when empty
            return;
        }
        if (is_break(text, length, at)) {
            store_line(text + line_start, at - line_start, voice, 0, source);
            at += 2;
            line_start = at;
        } else if (at - line_start >= kHistoryMessageLineBytes) {
            store_line(text + line_start, kHistoryMessageLineBytes, voice, 0, source);
            line_start = at;
        } else {
            at += length - at >= 2 ? 2 : 1;  // an odd last byte is taken alone
        }
    }
}

const HistoryLine* preview_line() {
    if (g_history_count == 0) return nullptr;
    if (g_game_state.fs_mode == 0) return &g_history_lines[g_history_count - 1];
    for (int i = g_history_count - 1; i >= 0; --i)
        if (g_history_lines[i].kind == 2) return &g_history_lines[i];
    return &g_history_lines[0];
}

}  // namespace

void ui_clear_line_history() {
    std::memset(g_history_lines, 0, sizeof g_history_lines);
    std::fill(std::begin(g_history_sources), std::end(g_history_sources), TextPlace{});
    g_history_count = 0;
}

void ui_add_line_history(const char* text, int length, u16 voice, u8 is_name, const TextPlace& source) {
    if (length < 0) length = 0;
    if (g_history_count >= kDropAt) drop_oldest_lines();
    if (is_name != 0) {
        // A long name is cut to the 63 bytes a line holds on a whole character:
        // at 62 when the 63rd byte would begin a double-byte character, so the
        // backlog and the save preview never show half of one.
        store_line(text, vm_fit_text(text, length, kHistoryTextBytes), 0, 1, source);
        return;
    }
    add_message(text, length, voice, source);
}

const TextPlace& ui_history_line_source(int i) {
    static const TextPlace unplaced;
    return i >= 0 && i < g_history_count ? g_history_sources[i] : unplaced;
}

int ui_last_history_text(char* text, int capacity) {
    if (capacity <= 0) return 0;
    text[0] = 0;
    if (g_game_state.choice_menu_open != 0) return 0;
    const HistoryLine* line = preview_line();
    if (line == nullptr) return 0;
    int n = vm_field_text_length(line->text, kHistoryTextBytes);
    if (n > line->length) n = line->length;
    n = vm_fit_text(line->text, n, capacity);
    std::memcpy(text, line->text, static_cast<size_t>(n));
    text[n] = 0;
    return line->is_name;
}

void ui_reset_history_state() {
    reset_to_first_start(g_history_lines);
    reset_to_first_start(g_history_count);
    reset_to_first_start(g_history_sources);
}
