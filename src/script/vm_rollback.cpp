// The rollback ring: a snapshot before every choice jump, and the step back.
#include <cstring>

#include "app/app_main.h"
#include "gfx/gfx_sprites.h"
#include "plat_window.h"
#include "script/vm_interp.h"
#include "script/vm_restore.h"
#include "ui/ui_scene_backup.h"

// Per game: emptied at a new game and by every load but a rollback.
GameState g_rollback_ring[kRollbackSnapshots];
u8 g_rollback_count = 0;

namespace {
constexpr int kRollbackFadeFrames = 30;
}  // namespace

void vm_rollback_push() {
    if (g_rollback_count >= kRollbackSnapshots) {
        std::memmove(&g_rollback_ring[0], &g_rollback_ring[1], sizeof(GameState) * (kRollbackSnapshots - 1));
        g_rollback_count = kRollbackSnapshots - 1;
    }
    ui_copy_scene_to_state();
    std::memcpy(&g_rollback_ring[g_rollback_count], &g_game_state, sizeof(GameState));
    ++g_rollback_count;
}

int vm_rollback_pop() {
    if (g_rollback_count == 0) return 0;
    plat_send_message(WM_USER_ASK_ROLLBACK, 0, 0);
    if (g_rollback_answer != 1) return 0;
    const GameState& snapshot = g_rollback_ring[g_rollback_count - 1];
    if (!vm_accept_record(snapshot)) return 0;
    gfx_fade_out_to_black(kRollbackFadeFrames);
    std::memcpy(&g_game_state, &snapshot, sizeof g_game_state);
    --g_rollback_count;
    g_restore_flag = 1;
    return 1;
}
