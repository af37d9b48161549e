// The system data read when the game thread starts, and the title loop that
// carries out the menu's choice until a game can begin.
#include "ui/ui_title.h"

#include "app/app_display_mode.h"
#include "app/app_system_file.h"
#include "gfx/gfx_sprites.h"
#include "script/vm_interp.h"
#include "ui/ui_gallery.h"
#include "ui/ui_music_room.h"
#include "ui/ui_save_screen.h"

// Per game: set while the extra scenario runs, cleared by the title that follows it.
u8 g_extra_scenario = 0;

namespace {
constexpr u32 kFullScreenSettleFrames = 120;
constexpr int kLoadFromTitleMode = 0;
}  // namespace

void ui_load_system_data() {
    app_apply_system_defaults();
    app_read_system_file();  // missing or unreadable: the defaults stay
    app_mark_system_data_loaded();
    if (g_windowed == 0) vm_wait_frames(kFullScreenSettleFrames);
}

void ui_run_title_loop() {
    s32 choice = kTitleFirstEntry;
    s32 music_track = -1;  // the music room's remembered track, for this run of the loop
    for (;;) {
        if (g_extra_scenario == 1) {
            // Back from the extra scenario: no opening pictures, on the page last shown.
            g_extra_scenario = 0;
            choice = TITLE_EXTRA_SCENARIO;
        }
        int code = ui_show_title_menu(0, &choice);
        if (code == TITLE_NEW_GAME) break;  // script 1 was loaded before the title
        if (code == TITLE_LOAD) {
            if (ui_open_load_screen_from_menu(kLoadFromTitleMode) >= 0) {
                g_restore_flag = 1;
                break;
            }
        } else if (code == TITLE_GALLERY) {
            ui_run_gallery(0);
        } else if (code == TITLE_MUSIC_ROOM) {
            ui_run_music_room(0, &music_track);
        } else if (code == TITLE_EXTRA_SCENARIO) {
            vm_reset_game_at(kExtraScenarioScript);
            g_extra_scenario = 1;
            break;
        }
    }
    gfx_clear_all_sprites();
}
