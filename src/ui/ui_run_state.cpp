// The game screens' per-run state put back to a first start's values.
#include "ui/ui_run_state.h"

#include "ui/ui_gallery.h"
#include "ui/ui_history.h"
#include "ui/ui_music_room.h"
#include "ui/ui_save_screen.h"
#include "ui/ui_scene_backup.h"
#include "ui/ui_system_menu.h"
#include "ui/ui_title.h"

namespace {
// The names of the state this reset covers, handed out beside it by ui_run_state.
constexpr const char* kResetNames[] = {
    "g_gallery_page",       "g_gallery_cursor_x",     "g_gallery_cursor_y",   "g_gallery_col_rows",
    "g_gallery_row_cols",   "g_gallery_fades",        "g_gallery_arrow_hover", "g_selection_hold",
    "g_gallery_view_entry", "g_gallery_view_picture", "g_history_lines",      "g_history_count",
    "g_history_sources",    "g_covered",              "g_music_room_buttons", "g_music_room_hover",
    "g_save_screen_mode",   "g_save_slot_labels",     "g_page",               "g_row",
    "g_slot_head",          "g_live_before_load",     "g_loaded_record",      "g_sprite_backup",
    "g_anim_slot_backup",   "g_sysmenu_focus_column", "g_sysmenu_focus_row",  "g_extra_scenario",
    "g_title_page",         "g_title_selection",      "g_title_item_counts",
};
// Statics inside copy_scene_from_menu_backups are left out of the reset, since each is filled
// whole before it is read.
constexpr ProcessStateEntry kProcessNames[] = {
    {"copy_scene_from_menu_backups()::shown_sprites", "scratch: written whole before every read"},
    {"copy_scene_from_menu_backups()::shown_anims", "scratch: written whole before every read"},
};
}  // namespace

// Each file's own per-run state is reset through that file's function; the globals shared across
// files are reset here one by one.
void ui_reset_run_state() {
    ui_reset_gallery_state();
    reset_to_first_start(g_gallery_view_entry);
    reset_to_first_start(g_gallery_view_picture);
    ui_reset_history_state();
    ui_reset_message_picture_state();
    reset_to_first_start(g_music_room_buttons);
    // The hover goes back to -1, meaning no button, not to zero, which would mean the play button.
    g_music_room_hover = -1;
    reset_to_first_start(g_save_screen_mode);
    reset_to_first_start(g_save_slot_labels);
    ui_reset_save_screen_state();
    reset_to_first_start(g_sprite_backup);
    reset_to_first_start(g_anim_slot_backup);
    reset_to_first_start(g_sysmenu_focus_column);
    reset_to_first_start(g_sysmenu_focus_row);
    reset_to_first_start(g_extra_scenario);
    reset_to_first_start(g_title_page);
    // The title's two selections start at -1 and its item counts at 2 and 3, not at zero.
    g_title_selection[0] = g_title_selection[1] = -1;
    g_title_item_counts[0] = 2;
    g_title_item_counts[1] = 3;
}

// Bundles the subsystem name, the reset function and both name tables for the caller.
SubsystemState ui_run_state() { return {"ui", ui_reset_run_state, kResetNames, kProcessNames}; }
