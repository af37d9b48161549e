// One frame: clear, the fixed render states, the animations, the sprite
// ranges in their painter's order, the glyphs, and present.
#include "gfx/gfx_render.h"

#include <vector>

#include "gfx/gfx_anims.h"
#include "gfx/gfx_device.h"
#include "gfx/gfx_quad_batch.h"
#include "gfx/gfx_sprite_draw.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_layout.h"
#include "plat_window.h"

namespace {

// The last composed frame, kept for repaints (a discarded back buffer holds nothing defined).
std::vector<u32> g_last_frame;

struct Range {
    int first, end;
};
// Back to front; 653 lies in no range. The glyphs come between the front-end screens and the top layer.
constexpr Range kRangesBeforeGlyphs[] = {{654, 655}, {760, 865}, {640, 653}, {655, 760},
                                         {448, 576}, {576, 640}, {384, 448}};
constexpr Range kTopLayer = {0, 64};

void set_fixed_states() {
    plat_device_set_render_state(g_device, PLAT_RS_LIGHTING, 0);
    plat_device_set_render_state(g_device, PLAT_RS_SPECULARENABLE, 0);
    plat_device_set_render_state(g_device, PLAT_RS_ZENABLE, 0);
    plat_device_set_render_state(g_device, PLAT_RS_COLORVERTEX, 1);
    plat_device_set_render_state(g_device, PLAT_RS_ALPHABLENDENABLE, 1);
    plat_device_set_render_state(g_device, PLAT_RS_SRCBLEND, PLAT_BLEND_SRCALPHA);
    plat_device_set_render_state(g_device, PLAT_RS_DESTBLEND, PLAT_BLEND_INVSRCALPHA);
    plat_device_set_texture_stage_state(g_device, 0, PLAT_TSS_COLOROP, PLAT_TOP_MODULATE);
    plat_device_set_texture_stage_state(g_device, 0, PLAT_TSS_COLORARG1, PLAT_TA_TEXTURE);
    plat_device_set_texture_stage_state(g_device, 0, PLAT_TSS_COLORARG2, PLAT_TA_DIFFUSE);
    plat_device_set_texture_stage_state(g_device, 0, PLAT_TSS_ALPHAOP, PLAT_TOP_MODULATE);
    plat_device_set_texture_stage_state(g_device, 0, PLAT_TSS_ALPHAARG1, PLAT_TA_TEXTURE);
    plat_device_set_texture_stage_state(g_device, 0, PLAT_TSS_ALPHAARG2, PLAT_TA_DIFFUSE);
    plat_device_set_texture_stage_state(g_device, 0, PLAT_TSS_MINFILTER, PLAT_TEXF_POINT);
    plat_device_set_texture_stage_state(g_device, 0, PLAT_TSS_MAGFILTER, PLAT_TEXF_POINT);
}

void present() {
    if (!plat_device_present(g_device)) {
        // A lost device: refill the parameters and reset; the next frame tries again.
        gfx_fill_present_params(&g_present_params);
        plat_device_reset(g_device, &g_present_params);
    }
}

}  // namespace

void gfx_render_frame() {
    plat_device_clear(g_device, PLAT_CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    plat_device_begin_scene(g_device);
    set_fixed_states();
    gfx_update_anims();
    g_character_layers_drawn = 0;
    for (const Range& r : kRangesBeforeGlyphs) gfx_draw_sprite_range(r.first, r.end);
    g_text_appearing = 0;
    gfx_draw_glyph_sprites();
    gfx_advance_depth();
    gfx_draw_sprite_range(kTopLayer.first, kTopLayer.end);
    gfx_flush_quads();
    plat_device_end_scene(g_device);
    if (const u32* frame = plat_device_back_buffer(g_device))
        g_last_frame.assign(frame, frame + PLAT_FRAME_WIDTH * PLAT_FRAME_HEIGHT);
    present();
}

void gfx_present_again() {
    if (g_device == nullptr) return;
    if (g_last_frame.empty()) {
        present();
        return;
    }
    // Put the kept frame back into the back buffer and present it.
    std::copy(g_last_frame.begin(), g_last_frame.end(), plat_device_back_buffer(g_device));
    present();
}
