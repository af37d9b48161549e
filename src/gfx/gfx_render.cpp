// One frame: clear, the fixed render states, the animations, the sprite
// ranges in their painter's order, the glyphs, and present. A scene that
// stands still is drawn once and then presented as it is.
#include "gfx/gfx_render.h"

#include "gfx/gfx_anims.h"
#include "gfx/gfx_device.h"
#include "gfx/gfx_frame_inputs.h"
#include "gfx/gfx_quad_batch.h"
#include "gfx/gfx_sprite_draw.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_layout.h"
#include "gfx/gfx_run_state.h"

namespace {

// What the last frame drawn by gfx_render_changed_frame left behind, and whether
// that drawing changed nothing it read: then the same inputs give the same frame
// again, and the back buffer still holds it. Cleared by any other drawing.
FrameInputs g_inputs_after_last;
FrameInputs g_inputs_before;
bool g_scene_still = false;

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

// False when the device was lost (and has been reset).
bool present() {
    if (!plat_device_present(g_device)) {
        // A lost device: refill the parameters and reset; the next frame tries again.
        gfx_fill_present_params(&g_present_params);
        plat_device_reset(g_device, &g_present_params);
        return false;
    }
    return true;
}

bool draw_and_present() {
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
    return present();
}

}  // namespace

void gfx_render_frame() {
    g_scene_still = false;
    draw_and_present();
}

bool gfx_render_changed_frame() {
    gfx_capture_frame_inputs(&g_inputs_before);
    // A quad capture (tests, benchmarks) sees the quads of every frame.
    if (g_quad_capture == nullptr && g_scene_still && gfx_same_frame_inputs(g_inputs_before, g_inputs_after_last)) {
        // Drawing would give the last frame again, pixel for pixel, and change nothing.
        g_scene_still = present();
        return false;
    }
    const bool presented = draw_and_present();
    gfx_capture_frame_inputs(&g_inputs_after_last);
    g_scene_still = presented && gfx_same_frame_inputs(g_inputs_before, g_inputs_after_last);
    return true;
}

// Nothing draws between frames, so the back buffer still holds the last frame.
void gfx_present_again() {
    if (g_device != nullptr) present();
}

void gfx_reset_render_state() {
    reset_to_first_start(g_inputs_after_last);
    reset_to_first_start(g_inputs_before);
    g_scene_still = false;
}
