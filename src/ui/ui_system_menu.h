// The system menu panel: eight commands and ten option groups.
#pragma once

#include "plat_types.h"

constexpr int kSysMenuCommands = 8;
constexpr int kSysMenuGroups = 10;
constexpr s8 kSysMenuShownAgain = 9;  // command in: the panel is already on screen
constexpr s8 kSysMenuBackToGame = 6;  // command out on cancel

// Kept between frames and openings; zero at program start.
extern s8 g_sysmenu_focus_column;  // 0 the command column, c >= 1 button c - 1 of a group
extern s8 g_sysmenu_focus_row;     // command 0-7 in column 0, else group 0-9

// Runs frames until a command button is chosen (*command 1-8) or the menu is
// cancelled (6). arg is passed as 1 and not read.
void ui_run_system_menu(u8 arg, s8* command);
// One step: options in, pointer and keys, panel drawn, options out. Sets
// *command when a command button is activated. Returns the input delay (0 or 10).
int ui_system_menu_frame(s8* command);
