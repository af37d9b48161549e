// Quick save, rollback, the in-game menu and the screen rebuilt after a load.
#pragma once

#include "plat_types.h"

extern u8 g_rollback_count;  // snapshots in the rollback ring, 0-24

void vm_quick_save();   // quick save with its on-screen notice
void vm_quick_load();   // quick load when the quick slot is valid; else nothing
void vm_rollback_push();  // snapshot before a choice jump
int vm_rollback_pop();    // 1 when it rolled back, 0 when nothing to roll back or the player said no
void vm_system_menu();    // the in-game menu
void vm_restore_screen(); // rebuilds the screen from GameState and resumes at restore_pc
