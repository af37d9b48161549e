// The colour filter for later character and background loads, and its four commands.
#include "script/vm_commands.h"
#include "script/vm_game_state.h"
#include "script/vm_scene_filter.h"

// Per game: reset with the game record; restored from GameState.colour_filter by a load.
u8 g_colour_filter = 0;

namespace {

// Nothing is reloaded: the filter applies to the next load, and a command that
// names the shown picture reloads it when only the filter differs.
void select_filter(u8 filter) {
    g_colour_filter = filter;
    g_game_state.colour_filter = filter;
}

}  // namespace

void cmd_filter_none() { select_filter(0); }
void cmd_filter_grey() { select_filter(1); }
void cmd_filter_sepia() { select_filter(2); }
void cmd_filter_negative() { select_filter(3); }
