// Stand-in for the save and load screen: nothing is saved or loaded.
#include "ui/ui_save_screen.h"

int ui_run_save_load_screen(int) { return -1; }
int ui_open_save_screen_from_menu() { return -1; }
int ui_open_load_screen_from_menu(int) { return -1; }
