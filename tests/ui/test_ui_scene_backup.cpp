// The backups of the sprite table and the animation slots.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/gfx_anims.h"
#include "gfx/gfx_sprites.h"
#include "script/vm_game_state.h"
#include "ui/ui_scene_backup.h"

namespace {

// Each sprite s gets the byte seed+s in every byte and each animation slot a gets seed+3a,
// wrapping past 255. The three GameState fields are also derived from the seed, so seed 7 gives
// glyph_count 107 and parts_count 27, the values checked after the restore.
void fill_scene(u8 seed) {
    for (int s = 0; s < kSpriteCount; ++s) std::memset(&g_sprites[s], static_cast<u8>(seed + s), sizeof(Sprite));
    for (int a = 0; a < kAnimSlotCount; ++a) std::memset(&g_anim_slots[a], static_cast<u8>(seed + 3 * a), sizeof(AnimSlot));
    g_game_state.glyph_count = static_cast<u16>(seed + 100);
    g_game_state.parts_count = static_cast<u16>(seed + 20);
    g_game_state.name_shown = 1;
}

// Copies the whole table as raw bytes, so the comparison covers every field exactly as memset left
// it.
std::vector<u8> sprite_bytes() {
    const u8* p = reinterpret_cast<const u8*>(g_sprites);
    return std::vector<u8>(p, p + sizeof g_sprites);
}
std::vector<u8> anim_bytes() {
    const u8* p = reinterpret_cast<const u8*>(g_anim_slots);
    return std::vector<u8>(p, p + sizeof g_anim_slots);
}

}  // namespace

TEST(SceneBackup, RestoreGivesBackTheLatestBackupByteForByte) {
    g_game_state = GameState{};
    fill_scene(1);
    ui_save_sprite_table();
    ui_save_anim_slots();
    fill_scene(7);  // a second backup replaces the first
    ui_save_sprite_table();
    ui_save_anim_slots();
    const std::vector<u8> sprites = sprite_bytes(), anims = anim_bytes();

    // Wipes both tables and the three counters, so that only the restore calls can bring back the
    // seed-7 values.
    gfx_clear_all_sprites();
    std::memset(g_anim_slots, 0, sizeof g_anim_slots);
    g_game_state.glyph_count = 0;
    g_game_state.parts_count = 0;
    g_game_state.name_shown = 0;
    // The test expects these two restores to bring back glyph_count, parts_count and name_shown as
    // well as the tables.
    ui_restore_sprite_table();
    ui_restore_anim_slots();

    EXPECT_EQ(sprite_bytes(), sprites);
    EXPECT_EQ(anim_bytes(), anims);
    EXPECT_EQ(g_game_state.glyph_count, 107);
    EXPECT_EQ(g_game_state.parts_count, 27);
    EXPECT_EQ(g_game_state.name_shown, 1);
    // Empties the globals again, so the next test starts from a clear scene and a default
    // GameState.
    gfx_clear_all_sprites();
    std::memset(g_anim_slots, 0, sizeof g_anim_slots);
    g_game_state = GameState{};
}
