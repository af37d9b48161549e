// The check every game record passes before it replaces the live one (save
// slots, the quick slot, rollback snapshots): whatever later indexes a table
// or a buffer must lie inside it, and every place the game resumes at, returns
// to along its call stack or jumps to from its choice list must be one the
// script can run on from. Judged as the restore will run it.
#pragma once

#include <string>

#include "script/vm_game_state.h"

// True when the record may be resumed. On false, *why (when given) says why in
// the words of the line that refuses it: the first field that failed ("call
// depth out of range"), or the script it resumes in when that gives nothing
// ("script 2 is missing from the content"); on true it is emptied.
bool vm_game_state_loadable(const GameState& state, std::string* why = nullptr);
