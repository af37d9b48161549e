// Backups of the sprite table and animation slots around the screens that
// open over the story, the scene snapshot in GameState, and message pictures.
#pragma once

#include "gfx/gfx_anims.h"
#include "gfx/gfx_sprites.h"
#include "plat_types.h"

struct SpriteBackup {
    Sprite sprites[kSpriteCount];
    s32 glyph_count;  // GameState values at the backup
    s32 name_shown;
    s32 parts_count;
};

extern SpriteBackup g_sprite_backup;
extern AnimSlot g_anim_slot_backup[kAnimSlotCount];

void ui_save_sprite_table();     // all 865 sprites and the three values into the backup
void ui_restore_sprite_table();  // back into the sprite table and GameState
void ui_save_anim_slots();       // the 16 animation slots into their backup
void ui_restore_anim_slots();
void ui_copy_scene_to_state();   // fills GameState's scene snapshot from the live tables
int ui_show_message_picture(int n);  // shows message n, waits for the player, removes it; 1
