// The check every game record passes before it replaces the live one (save
// slots, the quick slot, rollback snapshots): whatever later indexes a table
// or a buffer must lie inside it, and every place the game resumes at, returns
// to along its call stack or jumps to from its choice list must be one the
// script can run on from. Judged as the restore will run it.
#pragma once

#include "script/vm_game_state.h"

// True when the record may be resumed. On false, *why (when given) names the
// first field that failed.
bool vm_game_state_loadable(const GameState& state, const char** why = nullptr);
