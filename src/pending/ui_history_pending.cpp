// Stand-in for the message history: always empty; the backlog opens nothing.
#include "ui/ui_history.h"

void ui_clear_line_history() {}
void ui_add_line_history(const char*, int, u16, u8) {}
void ui_add_choice_line(const char*, int) {}

int ui_last_history_text(char* text, int capacity) {
    if (capacity > 0) text[0] = 0;
    return 0;
}

void ui_run_line_backlog() {}
