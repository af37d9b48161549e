// The message history (backlog lines) and the backlog screen.
#pragma once

#include "plat_types.h"

void ui_clear_line_history();
// Appends a speaker name as one line (is_name 1) or a message as one or more
// lines (is_name 0); length in bytes.
void ui_add_line_history(const char* text, int length, u16 voice, u8 is_name);
// Called with the chosen text of a choice; records nothing.
void ui_add_choice_line(const char* text, int length);
// The last history line as a save preview: copies it (NUL-terminated, at most
// capacity - 1 bytes) into text and returns its name-line flag (0 when empty).
int ui_last_history_text(char* text, int capacity);
// The backlog screen; returns when the player leaves it.
void ui_run_line_backlog();
