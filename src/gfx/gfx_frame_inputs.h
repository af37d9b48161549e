// Everything that drawing a frame reads, and the state it moves on (effects,
// animations, glyph delays): captured before and after a frame, so that a
// scene standing still is drawn once, not sixty times a second.
#pragma once

#include "gfx/gfx_anims.h"
#include "gfx/gfx_picture_slots.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_glyph_cache.h"

struct FrameInputs {
    Sprite sprites[kSpriteCount];
    AnimSlot anims[kAnimSlotCount];
    const u8* anim_data[kAnimSlotCount];
    PictureSlot pictures[kPictureSlotCount];
    PlatTexture* glyph_textures[kGlyphPageCount];
    u16 strip_progress[kStripCount];
    u32 texture_generation;  // any texel, texture made or released
    // What the effects and the glyphs ask of the input to hurry on.
    u8 key_state[256];
    u8 key_state_prev[256];
    u32 input_pressed;
    u32 input_held;
    u8 mouse_scroll;
    u8 skip_mode;
    u8 effects_on;
    u8 effects_unskippable;
};

// Takes the inputs as they are now (under the display lock).
void gfx_capture_frame_inputs(FrameInputs* out);
bool gfx_same_frame_inputs(const FrameInputs& a, const FrameInputs& b);
