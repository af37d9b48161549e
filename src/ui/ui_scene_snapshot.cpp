// The scene snapshot kept in GameState.
#include "gfx/gfx_anims.h"
#include "gfx/gfx_sprites.h"
#include "script/vm_game_state.h"
#include "ui/ui_scene_backup.h"

namespace {

constexpr int kFixedPlateSprite = 601;
constexpr int kGridPlateSprite = 602;

// The message wait makes the window's sprites active in every frame, the
// plates among them, also after a clear command has emptied a plate's record:
// such a plate is not on screen, and a load must not draw it again.
u8 plate_shown(int sprite) {
    const Sprite& s = g_sprites[sprite];
    return s.active != 0 && s.w != 0 && s.h != 0 ? 1 : 0;
}

}  // namespace

void ui_copy_scene_to_state() {
    for (int i = 0; i < kSceneSpriteCount; ++i) g_game_state.scene_sprites[i] = g_sprites[kSpriteFirstCharacter + i];
    g_game_state.plate2_shown = plate_shown(kGridPlateSprite);
    g_game_state.plate1_shown = plate_shown(kFixedPlateSprite);
    for (int i = 0; i < kSceneAnimCount; ++i) g_game_state.scene_anims[i] = g_anim_slots[i + 1];
}
