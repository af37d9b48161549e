// The save and load screen with its 45 slots.
#pragma once

// mode 0 save, 1 load. 0 when a game was loaded (load mode only), else -1.
int ui_run_save_load_screen(int mode);
int ui_open_save_screen_from_menu();
int ui_open_load_screen_from_menu(int mode);
