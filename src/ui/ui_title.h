// The title screen and the system data loaded before it.
#pragma once

#include "plat_types.h"

// 1 while the title's extra scenario runs: the message wait, the choice wait
// and the in-game menu then withhold the system menu and quick save and load.
extern u8 g_extra_scenario;

void ui_load_system_data();
void ui_run_title_loop();
