// The choices a full-screen page adds itself, counted from its script.
#pragma once

#include "plat_types.h"
#include "script/vm_game_state.h"

// The choice-add commands that a load of `state`, saved on a full-screen page
// of script `page_script` begun at call depth `page_depth`, runs again as it
// lays the page out from its start: those of the page's script from the
// page's start (restore_pc) up to where the game stood when it was saved. Read
// in the order the script holds them, each text as the page's reader ends it;
// a page command ends the page. Conditionals, jumps and calls are not
// followed: a choice-add they pass over is counted, one a called script adds
// is not. 0 when the script does not load.
int vm_page_own_choices(const GameState& state, u16 page_script, u16 page_depth);
