// The message history (backlog lines) and the backlog screen.
#pragma once

#include <cstddef>

#include "gfx/txt_text_errors.h"
#include "plat_types.h"

constexpr int kHistoryLineCount = 500;
constexpr int kHistoryTextBytes = 64;
constexpr int kHistoryMessageLineBytes = 42;  // 21 full-width characters: one backlog row

struct HistoryLine {
    char text[kHistoryTextBytes];  // Shift-JIS, zero-filled behind the line
    u16 length;                    // text bytes
    u16 voice;                     // voice of the line's message (0 none; 0 for names)
    u8 is_name;                    // 1 for a speaker-name line
    u8 kind;                       // full-screen mode plus open page when added: 0 window, 2 full-screen page
};
static_assert(sizeof(HistoryLine) == 70);
static_assert(offsetof(HistoryLine, length) == 64);
static_assert(offsetof(HistoryLine, voice) == 66);
static_assert(offsetof(HistoryLine, is_name) == 68);
static_assert(offsetof(HistoryLine, kind) == 69);

// Per game: emptied at every new game and screen rebuild. Oldest first; the
// records from the count on are all zero.
extern HistoryLine g_history_lines[kHistoryLineCount];
extern s32 g_history_count;

void ui_clear_line_history();
// Appends a speaker name as one line (is_name 1) or a message as one or more
// lines (is_name 0); length in bytes. source is where the text was shown from,
// so that the backlog showing its lines is known for the same place.
void ui_add_line_history(const char* text, int length, u16 voice, u8 is_name, const TextPlace& source = TextPlace{});
// Where history line i's text was shown from (unplaced when not known).
const TextPlace& ui_history_line_source(int i);
// The last history line as a save preview: copies it (NUL-terminated, at most
// capacity - 1 bytes) into text and returns its name-line flag (0 when empty).
int ui_last_history_text(char* text, int capacity);
// The backlog screen; returns when the player leaves it.
void ui_run_line_backlog();
