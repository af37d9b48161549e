// Capturing what a frame's drawing reads (see gfx_frame_inputs.h).
#include "gfx/gfx_frame_inputs.h"

#include <cstring>

#include "app/app_system_file.h"
#include "input/inp_keys.h"
#include "input/inp_mouse.h"
#include "plat_device.h"
#include "script/vm_message.h"

void gfx_capture_frame_inputs(FrameInputs* out) {
    // Byte copies, padding included, so that two captures of the same state compare equal.
    std::memset(out, 0, sizeof *out);
    std::memcpy(out->sprites, g_sprites, sizeof g_sprites);
    std::memcpy(out->anims, g_anim_slots, sizeof g_anim_slots);
    std::memcpy(out->anim_data, g_anim_data, sizeof g_anim_data);
    std::memcpy(out->pictures, g_picture_slots, sizeof g_picture_slots);
    std::memcpy(out->glyph_textures, g_glyph_textures, sizeof g_glyph_textures);
    std::memcpy(out->strip_progress, g_strip_progress, sizeof g_strip_progress);
    // A texture whose texels change keeps the same pointer in its slot, so this counter is what
    // lets the comparison notice new content.
    out->texture_generation = plat_texture_generation();
    std::memcpy(out->key_state, g_key_state, sizeof g_key_state);
    std::memcpy(out->key_state_prev, g_key_state_prev, sizeof g_key_state_prev);
    out->input_pressed = g_input_pressed;
    out->input_held = g_input_held;
    const MouseState* mouse = inp_get_mouse_state();
    // With no mouse state the scroll is taken as 0, so a missing mouse compares like one not
    // scrolled.
    out->mouse_scroll = mouse != nullptr ? mouse->scroll : 0;
    out->skip_mode = g_skip_mode;
    out->effects_on = g_system_record.effects_on;
    out->effects_unskippable = g_effects_unskippable;
}

// A byte-wise comparison: it holds only for captures made by gfx_capture_frame_inputs, whose
// zeroed padding matches; structs filled member by member may differ in padding and compare
// unequal though their values agree.
bool gfx_same_frame_inputs(const FrameInputs& a, const FrameInputs& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
