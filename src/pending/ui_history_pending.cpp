// Stand-in for the message history: always empty.
#include "ui/ui_history.h"

void ui_clear_line_history() {}

int ui_last_history_text(char* text, int capacity) {
    if (capacity > 0) text[0] = 0;
    return 0;
}
