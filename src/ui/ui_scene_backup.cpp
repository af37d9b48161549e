// Backups of the whole sprite table (with the glyph and part counters and the
// name flag) and of the animation slots, taken around screens over the story.
#include <cstring>

#include "gfx/gfx_anims.h"
#include "gfx/gfx_sprites.h"
#include "script/vm_game_state.h"
#include "ui/ui_scene_backup.h"

// Live until the next backup replaces them; nothing clears them.
SpriteBackup g_sprite_backup;
AnimSlot g_anim_slot_backup[kAnimSlotCount];

void ui_save_sprite_table() {
    std::memcpy(g_sprite_backup.sprites, g_sprites, sizeof g_sprites);
    g_sprite_backup.glyph_count = g_game_state.glyph_count;
    g_sprite_backup.name_shown = g_game_state.name_shown;
    g_sprite_backup.parts_count = g_game_state.parts_count;
}

void ui_restore_sprite_table() {
    std::memcpy(g_sprites, g_sprite_backup.sprites, sizeof g_sprites);
    g_game_state.glyph_count = static_cast<u16>(g_sprite_backup.glyph_count);
    g_game_state.name_shown = static_cast<u8>(g_sprite_backup.name_shown);
    g_game_state.parts_count = static_cast<u16>(g_sprite_backup.parts_count);
}

void ui_save_anim_slots() { std::memcpy(g_anim_slot_backup, g_anim_slots, sizeof g_anim_slots); }
void ui_restore_anim_slots() { std::memcpy(g_anim_slots, g_anim_slot_backup, sizeof g_anim_slots); }
