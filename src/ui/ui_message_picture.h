// The message pictures: numbered messages shown in a modal box, each a 383 x 224
// cell of a sheet of four, with the text every message says.
#pragma once

#include "plat_types.h"

constexpr int kMessageSaveFailed = 12;  // after a save that could not be written
constexpr int kMessageLoadFailed = 16;  // after a load that could not be read or was refused
// Every message the program shows.
constexpr int kShownMessages[] = {kMessageSaveFailed, kMessageLoadFailed};

constexpr int kMessageCellWidth = 383;
constexpr int kMessageCellHeight = 224;
constexpr int kMessageSheetWidth = 2 * kMessageCellWidth;    // cells 0 and 1 on the left, 2 and 3 on the right
constexpr int kMessageSheetHeight = 2 * kMessageCellHeight;

// The picture number of message n's sheet: 31001 + n / 4.
int ui_message_sheet_number(int n);
// Where message n's cell lies on its sheet.
int ui_message_cell_x(int n);
int ui_message_cell_y(int n);
// Shift-JIS text of message n, or null for a number the program never shows.
const char* ui_message_text(int n);
