// The script engine's per-run state put back to a first start's values.
#include "script/vm_run_state.h"

#include "script/vm_choice.h"
#include "script/vm_commands.h"
#include "script/vm_fullscreen.h"
#include "script/vm_game_state.h"
#include "script/vm_interp.h"
#include "script/vm_message.h"
#include "script/vm_restore.h"
#include "script/vm_scene_filter.h"
#include "script/vm_slideshow.h"

namespace {
// These names are handed out with the reset function through vm_run_state.
constexpr const char* kResetNames[] = {
    "g_game_state",          "g_script_code",       "g_script_size",         "g_script_owned",
    "g_restore_flag",        "g_return_to_title",   "g_wait_counter",        "g_logo_shown",
    "g_interp_stopped",      "g_choice_rows",       "g_choice_text_places",  "g_colour_filter",
    "g_particle_bc_effect",  "g_fs_page_open",      "g_fs_skip_hold",        "g_skip_mode",
    "g_auto_mode",           "g_skip_hold",         "g_message_glyph_first", "g_message_glyph_end",
    "g_page_name_place",     "g_wait_icon_cell",    "g_quick_slot",          "g_quick_slot_valid",
    "g_rollback_ring",       "g_rollback_count",    "g_slideshow_index",     "g_slideshow_busy",
    "g_slideshow_stop",      "g_script_load_failure",
};
}  // namespace

void vm_reset_run_state() {
    // The script is freed before g_script_owned is reset, while the flag still says whether the
    // buffer belongs to this module.
    vm_free_script();
    reset_to_first_start(g_script_owned);
    reset_to_first_start(g_script_load_failure);
    reset_to_first_start(g_game_state);
    reset_to_first_start(g_restore_flag);
    reset_to_first_start(g_return_to_title);
    reset_to_first_start(g_wait_counter);
    reset_to_first_start(g_logo_shown);
    reset_to_first_start(g_interp_stopped);
    reset_to_first_start(g_choice_rows);
    reset_to_first_start(g_colour_filter);
    reset_to_first_start(g_particle_bc_effect);
    reset_to_first_start(g_fs_page_open);
    reset_to_first_start(g_fs_skip_hold);
    reset_to_first_start(g_skip_mode);
    reset_to_first_start(g_auto_mode);
    reset_to_first_start(g_skip_hold);
    reset_to_first_start(g_message_glyph_first);
    reset_to_first_start(g_message_glyph_end);
    reset_to_first_start(g_page_name_place);
    // The quick slot and the rollback ring are cleared here too, since this puts back a first
    // start and not just a new game.
    reset_to_first_start(g_quick_slot);
    reset_to_first_start(g_quick_slot_valid);
    reset_to_first_start(g_rollback_ring);
    reset_to_first_start(g_rollback_count);
    reset_to_first_start(g_slideshow_index);
    reset_to_first_start(g_slideshow_busy);
    reset_to_first_start(g_slideshow_stop);
    // Choice and message state are reset last, by their own functions.
    cmd_reset_choice_state();
    vm_reset_message_state();
}

// The subsystem is named "vm" and carries its reset function and name list, with the fourth member
// left empty.
SubsystemState vm_run_state() { return {"vm", vm_reset_run_state, kResetNames, {}}; }
