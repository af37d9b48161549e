// The save and load screen with its 45 slots.
#pragma once

#include "plat_types.h"

constexpr int kSaveRowsPerPage = 5;
constexpr int kSavePages = 9;
constexpr int kSaveLabelBytes = 256;

// One row of the page shown.
struct SaveSlotLabel {
    u8 used;                      // 1 when the slot's file could be read
    char label[kSaveLabelBytes];  // Shift-JIS, NUL-terminated
};

// Per screen: rebuilt at every opening, whenever the page changes and after a save.
extern s32 g_save_screen_mode;  // 0 save, 1 load
extern SaveSlotLabel g_save_slot_labels[kSaveRowsPerPage];

// mode 0 save, 1 load. 0 when a game was loaded (load mode only), else -1.
int ui_run_save_load_screen(int mode);
int ui_open_save_screen_from_menu();
int ui_open_load_screen_from_menu(int mode);  // mode 0 from the title, 1 from the system menu
// The load of one slot (0-44) as the load screen does it: the file read, its
// record checked and only then made the live game. 0 when it replaced the live
// game; -1 when it could not be read or was refused (the load-failure picture
// shown, the live game as it was).
int ui_load_save_slot(int slot);
// Reads the five slots of a page (0-8) into g_save_slot_labels.
void ui_build_save_slot_page(int page);
// Draws the page tabs, the row frames (row lit; -1 none) and the last-save
// badge when that slot is on the page and used (labels as built last).
void ui_draw_save_slot_frames(int page, int row);
// Turns the ASCII spaces and digits of a NUL-terminated Shift-JIS text into
// their full-width forms, in place. Stops at the NUL or at capacity bytes; the
// result is cut on a whole character and always NUL-terminated within capacity.
void ui_to_fullwidth(char* text, int capacity);
