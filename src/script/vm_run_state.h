// The script engine's process-wide state: its reset to a first start's values.
#pragma once

#include "app/app_run_state.h"

// Per run: the game record, the script (given back when loaded), the
// interpreter's flags, the message, choice, rollback and quick-save state and
// the slideshow's flags as a fresh process holds them.
void vm_reset_run_state();
SubsystemState vm_run_state();

// The state of one file each, kept there (cmd_choice.cpp, vm_message.cpp).
void cmd_reset_choice_state();
void vm_reset_message_state();
