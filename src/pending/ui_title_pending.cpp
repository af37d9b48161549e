// Stand-in for the title screen: the game starts at once with the new game
// that the interpreter has prepared.
#include "app/app_system_file.h"
#include "ui/ui_title.h"

u8 g_extra_scenario = 0;

void ui_load_system_data() {
    app_apply_system_defaults();
    app_read_system_file();
}
void ui_run_title_loop() {}
