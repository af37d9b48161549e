// The scene snapshot kept in GameState, and the modal message pictures.
#include <cstdlib>

#include "app/app_frame.h"
#include "content/arc_loader.h"
#include "gfx/gfx_anims.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_sprites.h"
#include "input/inp_keys.h"
#include "script/vm_game_state.h"
#include "ui/ui_scene_backup.h"

namespace {

constexpr int kFixedPlateSprite = 601;
constexpr int kGridPlateSprite = 602;
constexpr int kMessageSheetSlot = 8;
constexpr int kFirstMessageSheet = 31001;  // sheet of messages 0-3; four messages a sheet
constexpr int kCellWidth = 383;
constexpr int kCellHeight = 224;

// Fills slot 8 with message n's sheet when the content has it; without it the
// box stays empty but still waits (a missing sheet is not worth an error box).
void load_message_sheet(int n) {
    int number = kFirstMessageSheet + n / 4;
    u32 size = 0;
    s32 owned = 0;
    void* probe = arc_load_resource(RESOURCE_PICTURE, number, &size, &owned, nullptr);
    if (probe == nullptr) return;
    if (owned != 0) std::free(probe);
    gfx_load_picture(kMessageSheetSlot, number);
    gfx_flip_picture_slot(kMessageSheetSlot);
}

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

int ui_show_message_picture(int n) {
    if (n < 0) n = 0;
    load_message_sheet(n);
    int cell = n % 4;
    gfx_set_sprite(kSpriteMessagePicture, 128, 112, kCellWidth, kCellHeight, kMessageSheetSlot, cell / 2 * kCellWidth,
                   cell % 2 * kCellHeight);
    do {
        app_frame_step();
    } while ((g_input_pressed & INP_ENTER) == 0);
    gfx_clear_sprite(kSpriteMessagePicture);
    gfx_release_picture_slot(kMessageSheetSlot);
    app_frame_step();
    app_frame_step();
    return 1;
}
