// Quick save, rollback, the in-game menu and the screen rebuilt after a load.
#pragma once

#include "plat_types.h"
#include "script/vm_game_state.h"

constexpr int kRollbackSnapshots = 24;
constexpr int kLoadFailedMessage = 16;  // message picture shown when a record is refused

// Per run (never written to disk): the quick slot survives new games and returns to the title.
extern GameState g_quick_slot;
extern u8 g_quick_slot_valid;  // 1 after the first quick save of the run
// Per game: reset at a new game, by a quick load and by a load from the load screen.
extern GameState g_rollback_ring[kRollbackSnapshots];
extern u8 g_rollback_count;  // snapshots in the rollback ring, 0-24; the newest at count - 1

void vm_quick_save();   // quick save with its on-screen notice
void vm_quick_load();   // quick load when the quick slot is valid; else nothing
void vm_rollback_push();  // snapshot before a choice jump
int vm_rollback_pop();    // 1 when it rolled back, 0 when nothing to roll back or the player said no
void vm_system_menu();    // the in-game menu
void vm_restore_screen(); // rebuilds the screen from GameState and resumes at restore_pc

// Checks a kept record before it replaces the live one: false when it is
// refused (reported, and the load-failure picture shown); nothing is copied.
bool vm_accept_record(const GameState& record);
// vm_accept_record, then the record becomes the live GameState.
bool vm_adopt_record(const GameState& record);
