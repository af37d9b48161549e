// The title screen and the system data loaded before it.
#pragma once

#include "plat_types.h"

// 1 while the title's extra scenario runs: the message wait, the choice wait
// and the in-game menu then withhold the system menu and quick save and load.
extern u8 g_extra_scenario;

// Per program run: the page the menu shows (0 or 1); set to 0 only on a first entry.
extern s32 g_title_page;
// Per menu entry: the item under the pointer on each page, -1 for none.
extern s32 g_title_selection[2];
// Per menu entry: items on each page (page 0: 2, or 3 once system variable 1 is set).
extern s32 g_title_item_counts[2];

// The menu's item codes (item + 2 x page).
enum TitleCode : int {
    TITLE_NEW_GAME = 0,
    TITLE_LOAD = 1,
    TITLE_GALLERY = 2,
    TITLE_MUSIC_ROOM = 3,
    TITLE_EXTRA_SCENARIO = 4,
};
constexpr int kTitleFirstEntry = -1;        // the title choice on the first entry of a run
constexpr int kExtraScenarioScript = 11;

// Options to their defaults, then the system file; once, when the game thread starts.
void ui_load_system_data();
// Shows the menu and carries out the choice until a game is to begin.
void ui_run_title_loop();
// The two-page menu. choice: in, kTitleFirstEntry for the opening pictures, else the
// previous code; out, the item code picked (also returned). arg is not acted on.
int ui_show_title_menu(u8 arg, s32* choice);
// The item sprites of the current page.
void ui_draw_title_items();
