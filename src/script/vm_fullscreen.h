// Full-screen text mode.
#pragma once

#include "plat_types.h"

// 1 from the begin or page command until the end command or the end of a wait.
extern u8 g_fs_page_open;

// is_message: 0 for a name unit, 1 for a message unit.
void vm_show_fullscreen_text(int is_message);
