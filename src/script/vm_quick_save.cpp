// The quick-save slot: quick save with its notice, quick load with its fade.
#include <cstring>
#include <string>

#include "app/app_system_file.h"
#include "gfx/gfx_sprites.h"
#include "plat_log.h"
#include "script/vm_interp.h"
#include "script/vm_message.h"
#include "script/vm_restore.h"
#include "script/vm_state_check.h"
#include "ui/ui_scene_backup.h"

// Per run: kept across new games, lost when the program ends.
GameState g_quick_slot;
// Set to 1 only by vm_quick_save. vm_quick_load does nothing while it is 0.
u8 g_quick_slot_valid = 0;

namespace {

constexpr int kModeMarkSprite = 584;
constexpr int kNoticeSprite = 12;
constexpr int kNoticeFillSprite = 13;
constexpr int kInterfaceSlot = 10;
constexpr int kNoticeFrames = 45;
constexpr int kLoadFadeFrames = 30;

// Blocks for kNoticeFrames frames. The notice is cut from the interface picture, and a black fill
// at the window alpha sits behind it.
void show_saved_notice() {
    gfx_set_sprite(kNoticeSprite, 0, 206, 272, 48, kInterfaceSlot, 0, 206);
    gfx_set_sprite(kNoticeFillSprite, 2, 208, 268, 44, 0, 0, 0);
    gfx_make_fill_sprite(kNoticeFillSprite);
    gfx_set_sprite_argb(kNoticeFillSprite, g_system_record.window_alpha, 0, 0, 0);
    vm_wait_frames(kNoticeFrames);
    gfx_clear_sprite(kNoticeSprite);
    gfx_clear_sprite(kNoticeFillSprite);
}

}  // namespace

bool vm_accept_record(const GameState& record) {
    std::string why;
    if (vm_game_state_loadable(record, &why)) return true;
    // The reason goes to the log, and the player sees only the load-failure picture.
    plat_printf("game record refused: %s\n", why.c_str());
    ui_show_message_picture(kLoadFailedMessage);
    return false;
}

bool vm_adopt_record(const GameState& record) {
    if (!vm_accept_record(record)) return false;
    // The live state is overwritten only after the check passes.
    std::memcpy(&g_game_state, &record, sizeof g_game_state);
    return true;
}

void vm_quick_save() {
    // The mode mark and the skip and auto modes are cleared before the copy, so the saved record
    // holds them switched off. ui_copy_scene_to_state then puts the scene into g_game_state so the
    // scene is saved with it.
    gfx_clear_sprite(kModeMarkSprite);
    g_skip_mode = 0;
    g_auto_mode = 0;
    ui_copy_scene_to_state();
    std::memcpy(&g_quick_slot, &g_game_state, sizeof g_quick_slot);
    g_quick_slot_valid = 1;
    show_saved_notice();
}

void vm_quick_load() {
    if (g_quick_slot_valid == 0) return;
    // A refused slot leaves both the live game and the screen as they were, with no fade.
    if (!vm_accept_record(g_quick_slot)) return;
    gfx_fade_out_to_black(kLoadFadeFrames);
    std::memcpy(&g_game_state, &g_quick_slot, sizeof g_game_state);
    // The restore flag is raised, and the rollback ring is emptied, because its snapshots belong
    // to the game that was left.
    g_restore_flag = 1;
    g_rollback_count = 0;
}
