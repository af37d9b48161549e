// The title screen and the system data loaded before it.
#pragma once

void ui_load_system_data();
void ui_run_title_loop();
