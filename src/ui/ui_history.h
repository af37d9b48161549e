// The message history (backlog lines).
#pragma once

void ui_clear_line_history();
// The last history line as a save preview: copies it (NUL-terminated, at most
// capacity - 1 bytes) into text and returns its name-line flag (0 when empty).
int ui_last_history_text(char* text, int capacity);
