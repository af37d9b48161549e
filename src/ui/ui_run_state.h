// The game screens' process-wide state: its reset to a first start's values.
#pragma once

#include "app/app_run_state.h"

// Per run: the title, gallery, music room, save screen, system menu, history
// and scene backups as a fresh process holds them.
void ui_reset_run_state();
SubsystemState ui_run_state();

// The state of one file each, kept there.
void ui_reset_gallery_state();          // ui_gallery.cpp
void ui_reset_history_state();          // ui_history.cpp
void ui_reset_message_picture_state();  // ui_message_picture.cpp
void ui_reset_save_screen_state();      // ui_save_screen.cpp
