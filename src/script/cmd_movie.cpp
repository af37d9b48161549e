// The movie command: the scene and every sound go, the movie plays, and the
// next commands build the scene again from nothing.
#include "audio/mov_player.h"
#include "audio/snd_channels.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_sprites.h"
#include "script/vm_char_slots.h"
#include "script/vm_commands.h"
#include "script/vm_game_state.h"
#include "script/vm_interp.h"
#include "script/vm_operand.h"

namespace {
constexpr int kBackgroundSlot = 4;
}

void cmd_movie() {
    int number = vm_operand_value(vm_fetch_operand());
    gfx_clear_all_sprites();
    // The character slots and the background are emptied with their sprites,
    // so that no stale record keeps the next show from loading its picture.
    vm_clear_char_slots();
    gfx_release_picture_slot(kBackgroundSlot);
    g_game_state.slot_picture[kBackgroundSlot] = 0;
    snd_stop_bgm();
    snd_stop_se1();
    snd_stop_se0();
    snd_stop_voice();
    vm_wait_frames(20);
    mov_play_movie(number);
    snd_stop_bgm();
}
