// Test program: the real window showing a fixed scene (filled textures as
// sprites, a fill box and a laid-out message) through the game's own frame
// render, until the window is closed. The real-window tests read its pixels.
#include "app/app_frame.h"
#include "app/app_main.h"
#include "gfx/gfx_device.h"
#include "gfx/gfx_picture_slots.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_glyph_cache.h"
#include "gfx/txt_layout.h"
#include "plat_device.h"
#include "plat_thread.h"
#include "plat_window.h"

namespace {

// The scene's layout; tests/test_real_window.cpp checks pixels against it.
constexpr int kRedSlot = 1;
constexpr int kGreenSlot = 2;
constexpr int kRedSprite = kSpriteBackground;       // drawn first
constexpr int kGreenSprite = kSpriteFirstCharacter;  // over the red one, half transparent
constexpr int kBoxSprite = kSpriteFirstPart;         // a fill box
// 場面の表示を確かめる試験の文です。
constexpr char kMessage[] =
    "\x8f\xea\x96\xca\x82\xcc\x95\x5c\x8e\xa6\x82\xf0\x8a\x6d\x82\xa9\x82\xdf\x82\xe9\x8e\x8e\x8c\xb1\x82\xcc\x95\xb6"
    "\x82\xc5\x82\xb7\x81\x42";

// A 256x256 texture of one opaque colour (0xRRGGBB) in the picture format.
PlatTexture* solid_texture(u32 rgb) {
    PlatTexture* texture = plat_device_create_texture(g_device, 256, 256, 1, 0, g_picture_texture_format,
                                                      PLAT_POOL_MANAGED);
    PlatLockedRect locked;
    if (texture == nullptr || !plat_texture_lock(texture, 0, &locked)) return texture;
    const u32 format = plat_texture_format(texture);
    const u32 argb = 0xFF000000u | rgb;
    const u16 argb4 = static_cast<u16>(0xF000u | ((rgb >> 12) & 0xF00u) | ((rgb >> 8) & 0xF0u) | ((rgb >> 4) & 0xFu));
    for (int y = 0; y < 256; ++y) {
        u8* row = static_cast<u8*>(locked.bits) + static_cast<std::ptrdiff_t>(y) * locked.pitch;
        for (int x = 0; x < 256; ++x) {
            if (format == PLAT_FMT_A4R4G4B4) reinterpret_cast<u16*>(row)[x] = argb4;
            else reinterpret_cast<u32*>(row)[x] = argb;
        }
    }
    plat_texture_unlock(texture, 0);
    return texture;
}

void put_in_slot(int slot, PlatTexture* texture) {
    g_picture_slots[slot].shown = TileSet{1, 1, {texture, nullptr, nullptr, nullptr, nullptr, nullptr}};
}

void set_up_scene() {
    put_in_slot(kRedSlot, solid_texture(0xFF0000));
    put_in_slot(kGreenSlot, solid_texture(0x00FF00));
    gfx_set_sprite(kRedSprite, 0, 0, 256, 256, kRedSlot, 0, 0);
    gfx_set_sprite(kGreenSprite, 128, 128, 256, 256, kGreenSlot, 0, 0);
    gfx_set_sprite_alpha(kGreenSprite, 128);
    gfx_set_sprite(kBoxSprite, 440, 40, 160, 100, 0, 0, 0);
    gfx_set_sprite_argb(kBoxSprite, 255, 0, 0, 255);
    gfx_make_fill_sprite(kBoxSprite);
    // The glyph textures need the glyph cache, which builds itself on its own thread.
    while (g_font_ready.load(std::memory_order_acquire) == 0) plat_sleep_ms(1);
    txt_create_glyph_textures();
    txt_layout_message(kMessage, static_cast<int>(sizeof kMessage - 1), 40, 400, 560, kTextWhite, 0);
}

// Stands in for the game thread: the scene, then frames until quitting.
void scene_thread() {
    plat_set_clock_thread();
    try {
        set_up_scene();
        for (;;) app_frame_step();
    } catch (const VmThreadExit&) {
        // The window was closed.
    }
}

}  // namespace

int main() {
    // The program's own start-up and shutdown, with the scene in place of the game.
    app_reset_run_state();
    g_display_lock = plat_lock_create();
    int failed = app_init();
    PlatThread* thread = failed == 0 ? plat_thread_start(scene_thread) : nullptr;
    if (thread != nullptr) plat_run_message_loop();
    if (failed == 0) app_shutdown();
    plat_thread_join(thread);
    plat_lock_destroy(g_display_lock);
    g_display_lock = nullptr;
    return failed == 0 && thread != nullptr ? 0 : 1;
}
