// A drawing fixture: the headless device started the way the game starts it,
// picture slots filled with tile-coded test textures, and a capture of every
// quad pushed to the batch.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/app_frame.h"
#include "app/app_main.h"
#include "app/app_system_file.h"
#include "input/inp_keys.h"
#include "input/inp_mouse.h"
#include "gfx/gfx_device.h"
#include "gfx/gfx_picture_slots.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_quad_batch.h"
#include "gfx/gfx_render.h"
#include "gfx/gfx_sprites.h"
#include "testing/plat_headless.h"
#include "testing/plat_headless_device.h"
#include "plat_thread.h"
#include "script/vm_game_state.h"
#include "script/vm_message.h"

struct PushedQuad {
    Quad quad;
    PlatTexture* texture;
    float left() const { return quad.v[0].x + 0.5f; }
    float top() const { return quad.v[0].y + 0.5f; }
    float right() const { return quad.v[3].x + 0.5f; }
    float bottom() const { return quad.v[3].y + 0.5f; }
    float u0() const { return quad.v[0].u * 256.0f; }
    float v0() const { return quad.v[0].v * 256.0f; }
    float u1() const { return quad.v[3].u * 256.0f; }
    float v1() const { return quad.v[3].v * 256.0f; }
    u32 alpha(int vertex) const { return quad.v[vertex].diffuse >> 24; }
};

inline std::vector<PushedQuad>& pushed_quads() {
    static std::vector<PushedQuad> quads;
    return quads;
}

inline void capture_quad(const Quad& quad, PlatTexture* texture) { pushed_quads().push_back({quad, texture}); }

// Texel (x, y) of tile t (0-11): red x, green y, blue 20 * (t + 1), opaque.
inline u32 tile_texel(int tile, int x, int y) {
    return 0xFF000000u | static_cast<u32>(x) << 16 | static_cast<u32>(y) << 8 | static_cast<u32>(20 * (tile + 1));
}

class GfxScene : public ::testing::Test {
protected:
    void SetUp() override { start({}, HeadlessDeviceConfig{}); }

    // Starts the backend and the device; false when gfx_init_direct3d failed.
    int start(std::vector<HeadlessEvent> events, const HeadlessDeviceConfig& device, int os_major = 10,
              int os_minor = 0) {
        finish();
        HeadlessConfig config;
        config.events = std::move(events);
        config.os_major = os_major;
        config.os_minor = os_minor;
        headless_configure(config);
        headless_configure_device(device);
        headless_set_time(0);
        plat_set_clock_thread();
        app_reset_run_state();
        g_app_active = 1;
        if (g_display_lock == nullptr) g_display_lock = plat_lock_create();
        g_system_record.effects_on = 1;
        g_effects_unskippable = 0;
        g_skip_mode = 0;
        g_input_held = g_input_pressed = g_input_released = 0;
        // No key or button down from an earlier test: a key the journal holds
        // from frame 1 is then a press, as in a new process.
        std::memset(g_key_state, 0, sizeof g_key_state);
        std::memset(g_key_state_prev, 0, sizeof g_key_state_prev);
        g_mouse_button = g_mouse_button_prev = 0;
        gfx_clear_all_sprites();
        std::memset(g_picture_slots, 0, sizeof g_picture_slots);
        pushed_quads().clear();
        return gfx_init_direct3d();
    }

    void TearDown() override {
        finish();
        if (g_display_lock != nullptr) plat_lock_destroy(g_display_lock);
        g_display_lock = nullptr;
        g_app_active = 0;
        g_quit_requested = 0;
        headless_configure_device(HeadlessDeviceConfig{});
    }

    void finish() {
        g_quad_capture = nullptr;
        // Quads pushed by a test but not drawn are dropped with their textures.
        g_quad_vertex_count = g_quad_index_count = 0;
        g_batch_texture = nullptr;
        if (g_device != nullptr) plat_device_set_texture(g_device, 0, nullptr);
        for (int s = 0; s < kPictureSlotCount; ++s) gfx_release_picture_slot(s);
        gfx_clear_all_sprites();
        gfx_release_direct3d();
    }

    PlatTexture* make_tile(int tile) {
        PlatTexture* t = plat_device_create_texture(g_device, 256, 256, 1, 0, PLAT_FMT_A8R8G8B8, PLAT_POOL_MANAGED);
        PlatLockedRect rect;
        EXPECT_TRUE(plat_texture_lock(t, 0, &rect));
        for (int y = 0; y < 256; ++y) {
            u32* row = reinterpret_cast<u32*>(static_cast<u8*>(rect.bits) + y * rect.pitch);
            for (int x = 0; x < 256; ++x) row[x] = tile_texel(tile, x, y);
        }
        plat_texture_unlock(t, 0);
        return t;
    }

    // Fills a tile set with 3x2 tiles numbered base + index.
    void fill_tiles(TileSet& set, int base) {
        set.cols = 3;
        set.rows = 2;
        for (int i = 0; i < 6; ++i) set.tiles[i] = make_tile(base + i);
    }

    void capture() {
        pushed_quads().clear();
        g_quad_capture = capture_quad;
    }
    std::vector<PushedQuad>& quads() { return pushed_quads(); }

    // The frame as drawn into the back buffer.
    u32 pixel(int x, int y) const { return plat_device_back_buffer(g_device)[y * 640 + x]; }
    std::vector<u32> frame() const {
        const u32* b = plat_device_back_buffer(g_device);
        return std::vector<u32>(b, b + 640 * 480);
    }
};
