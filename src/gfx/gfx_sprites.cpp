// The sprite table: setters, effect starters, waits and the screen fades.
#include "gfx/gfx_sprites.h"

#include <algorithm>
#include <cstring>

#include "app/app_frame.h"
#include "gfx/gfx_picture_slots.h"

// Program lifetime; the table is cleared by gfx_clear_all_sprites.
Sprite g_sprites[kSpriteCount];
// While nonzero, gfx_effect_skip_requested returns false, so effects run their full length.
u8 g_effects_unskippable = 0;
// Per-strip progress from 0 to 256, reset by each strips start.
u16 g_strip_progress[kStripCount];
// Set while the character layers have already been drawn this frame; the frame drawing zeroes it.
u8 g_character_layers_drawn = 0;

namespace {

// Sprite numbers come from scripts and saved records: out of range selects nothing.
Sprite* sprite_at(int n) { return n >= 0 && n < kSpriteCount ? &g_sprites[n] : nullptr; }

// Common start of every starter: null when the sprite is not active (nothing changes);
// otherwise waits frame by frame for a running effect to end first.
Sprite* begin_effect(int n) {
    // Steps frames until the running effect ends, so a new effect never overwrites the params of
    // one in progress.
    Sprite* s = sprite_at(n);
    if (s == nullptr || s->active == 0) return nullptr;
    while (s->effect_running != 0) app_frame_step();
    return s;
}

// Integer division truncates: 0 to 255 over 30 frames gives 8, 0 to 10 gives 0, raised to 1. Equal
// ends give -1, which linear_done finishes on the first frame.
s16 linear_step(s16 from, s16 to, int frames) {
    s16 step = static_cast<s16>((to - from) / frames);
    if (step == 0) step = to > from ? 1 : -1;
    return step;
}

// The linear drawers read param[0] as current, param[1] as target and param[2] as step.
void record_linear(Sprite* s, s16 from, s16 to, int frames) {
    s->param[0] = from;
    s->param[1] = to;
    s->param[2] = linear_step(from, to, frames);
}

void start(Sprite* s, SpriteKind kind) {
    // The kind is set last, once the params it reads are in place.
    s->kind = kind;
    s->effect_running = 1;
}

// The frame count is worked out before the wait, from ms alone.
void start_wipe(int n, int ms, s16 from, s16 to, SpriteKind kind) {
    int frames = gfx_ms_to_frames(ms);
    Sprite* s = begin_effect(n);
    if (s == nullptr) return;
    record_linear(s, from, to, frames);
    bool across = kind == SPRITE_WIPE_X;
    s16& size = across ? s->w : s->h;
    s16& pos = across ? s->x : s->y;
    s16& src = across ? s->src_x : s->src_y;
    // The originals go to param[3..5] for the drawer to restore the old picture and to finish a
    // sliding wipe.
    s->param[3] = size;
    s->param[4] = pos;
    s->param[5] = src;
    s->param[6] = from;
    s->use_pending = 1;
    // The new picture starts hidden at size 0.
    size = 0;
    // For a negative step the position and source start at from, the far edge of the slide.
    if (s->param[2] < 0) {
        pos = from;
        src = static_cast<s16>(src + from);
    }
    start(s, kind);
}

}  // namespace

int gfx_ms_to_frames(int ms) {
    // Durations under one frame are taken as one frame (no division by zero).
    return std::max(1, static_cast<int>(static_cast<s64>(ms) * 60 / 1000));
}

void gfx_set_sprite(int n, int x, int y, int w, int h, int picture_slot, int src_x, int src_y) {
    Sprite* s = sprite_at(n);
    if (s == nullptr) return;
    s->x = static_cast<s16>(x);
    s->y = static_cast<s16>(y);
    s->w = static_cast<s16>(w);
    s->h = static_cast<s16>(h);
    s->picture_slot = static_cast<s16>(picture_slot);
    s->src_x = static_cast<s16>(src_x);
    s->src_y = static_cast<s16>(src_y);
    s->active = 1;
    s->kind = SPRITE_PICTURE;
    s->glyph_delay = 0;
    s->effect_running = 0;
    // Kind, colour (opaque white) and effect state are reset; param, use_pending and the soft-edge
    // side are left as they were.
    s->a = s->r = s->g = s->b = 255;
}

void gfx_clear_sprite(int n) {
    // Zeroes every field, which also makes the sprite inactive.
    if (Sprite* s = sprite_at(n)) std::memset(s, 0, sizeof *s);
}

void gfx_clear_all_sprites() { std::memset(g_sprites, 0, sizeof g_sprites); }

void gfx_move_sprite(int n, int x, int y) {
    if (Sprite* s = sprite_at(n)) {
        s->x = static_cast<s16>(x);
        s->y = static_cast<s16>(y);
    }
}

void gfx_set_sprite_argb(int n, int a, int r, int g, int b) {
    if (Sprite* s = sprite_at(n)) {
        s->a = static_cast<u8>(a);
        s->r = static_cast<u8>(r);
        s->g = static_cast<u8>(g);
        s->b = static_cast<u8>(b);
    }
}

void gfx_set_sprite_grey(int n, int v) {
    if (Sprite* s = sprite_at(n)) s->r = s->g = s->b = static_cast<u8>(v);
}

void gfx_set_sprite_alpha(int n, int a) {
    if (Sprite* s = sprite_at(n)) s->a = static_cast<u8>(a);
}

void gfx_set_sprite_active(int n, int on) {
    if (Sprite* s = sprite_at(n)) s->active = static_cast<u8>(on);
}

void gfx_make_fill_sprite(int n) {
    // Out-of-range or inactive sprites keep their kind; otherwise any running effect finishes
    // first.
    Sprite* s = sprite_at(n);
    if (s == nullptr || s->active == 0) return;
    gfx_wait_sprite_effect(n);
    s->kind = SPRITE_FILL;
}

int gfx_sprite_effect_running(int n) {
    Sprite* s = sprite_at(n);
    return s != nullptr && s->effect_running != 0 ? 1 : 0;
}

void gfx_wait_sprite_effect(int n) {
    Sprite* s = sprite_at(n);
    if (s == nullptr || s->active == 0) return;
    while (s->effect_running != 0) app_frame_step();
}

void gfx_set_glyphs_argb(int first, int end, int a, int r, int g, int b) {
    // Clamped to the glyph range.
    int lo = std::max(kSpriteFirstGlyph, kSpriteFirstGlyph + first);
    // first = 2, end = 5 touches glyph sprites 2 to 4; bounds beyond the range are cut to it.
    int hi = std::min(kSpriteGlyphEnd, kSpriteFirstGlyph + end);
    for (int n = lo; n < hi; ++n) gfx_set_sprite_argb(n, a, r, g, b);
}

void gfx_set_effects_unskippable(int on) { g_effects_unskippable = static_cast<u8>(on); }

void gfx_start_grey_ramp(int n, int ms, s16 from, s16 to) {
    int frames = gfx_ms_to_frames(ms);
    Sprite* s = begin_effect(n);
    if (s == nullptr) return;
    record_linear(s, from, to, frames);
    // The colour starts black; the drawer overwrites it from param[0] on its first frame.
    s->r = s->g = s->b = 0;
    start(s, SPRITE_GREY_RAMP);
}

void gfx_start_fill_fade(int n, int ms, s16 from, s16 to) {
    int frames = gfx_ms_to_frames(ms);
    Sprite* s = begin_effect(n);
    if (s == nullptr) return;
    record_linear(s, from, to, frames);
    s->r = s->g = s->b = 0;
    start(s, SPRITE_FILL_FADE);
}

void gfx_start_mask_transition(int n, int ms, s16 from, s16 to) {
    int frames = gfx_ms_to_frames(ms);
    Sprite* s = begin_effect(n);
    if (s == nullptr) return;
    record_linear(s, from, to, frames);
    // param[3] is the drawer's done flag.
    s->param[3] = 0;
    s->a = s->r = s->g = s->b = 255;
    // The offset starts at ∓255, against the step's sign, and the step is doubled.
    s->param[5] = static_cast<s16>(s->param[2] > 0 ? -255 : 255);
    s->param[2] = static_cast<s16>(s->param[2] * 2);
    // The mask slot is flipped and the first offset uploaded now; param[5] then moves on one step,
    // so the drawer's first frame uploads the next one.
    gfx_flip_picture_slot(kMaskPictureSlot);
    gfx_upload_picture_alpha_offset(kMaskPictureSlot, s->param[5], g_mask_picture_copy);
    s->param[5] = static_cast<s16>(s->param[5] + s->param[2]);
    start(s, SPRITE_MASK);
}

void gfx_start_wipe_x(int n, int ms, s16 from, s16 to) { start_wipe(n, ms, from, to, SPRITE_WIPE_X); }
void gfx_start_wipe_y(int n, int ms, s16 from, s16 to) { start_wipe(n, ms, from, to, SPRITE_WIPE_Y); }

void gfx_start_fade_out_release(int n, int ms) {
    int frames = gfx_ms_to_frames(ms);
    Sprite* s = begin_effect(n);
    if (s == nullptr) return;
    // Alpha drops by a / frames a frame, at least 1: a = 255 over 30 frames gives 8.
    s->param[0] = static_cast<s16>(std::max(1, s->a / frames));
    start(s, SPRITE_FADE_OUT_RELEASE);
}

void gfx_start_crossfade(int n, int ms) {
    int frames = gfx_ms_to_frames(ms);
    Sprite* s = begin_effect(n);
    if (s == nullptr) return;
    // The step is doubled because rising in and fading out share the time: 30 frames give 255 / 30
    // * 2 = 16; over 255 frames the 0 becomes 1.
    int step = std::clamp(255 / frames * 2, 1, 255);
    s->param[0] = static_cast<s16>(step);
    s->param[1] = 0;
    s->param[2] = 0;
    start(s, SPRITE_CROSSFADE);
}

void gfx_start_blinds(int n, int orientation, int pitch, int ms) {
    // At least two frames; the step below grows param[2] in sixteenths of a pixel.
    int frames = std::max(2, gfx_ms_to_frames(ms));
    Sprite* s = begin_effect(n);
    if (s == nullptr) return;
    // Pitch rounds down to a multiple of 16, at least 16: 40 becomes 32.
    pitch = std::max(16, pitch & ~15);
    s->param[0] = static_cast<s16>(pitch);
    s->param[1] = static_cast<s16>(std::max(1, pitch * 16 / frames));
    s->param[2] = 0;
    s->param[3] = static_cast<s16>(orientation);
    s->use_pending = 1;
    start(s, SPRITE_BLINDS);
}

// The third argument is not used.
void gfx_start_strips(int n, int orientation, int, int ms) {
    int frames = gfx_ms_to_frames(ms);
    Sprite* s = begin_effect(n);
    if (s == nullptr) return;
    std::fill(std::begin(g_strip_progress), std::end(g_strip_progress), u16{0});
    s->param[0] = 32;
    // 512 / frames per strip per frame: 60 frames give 8.
    s->param[1] = static_cast<s16>(std::max(1, 512 / frames));
    s->param[2] = 0;
    s->param[3] = static_cast<s16>(orientation);
    s->param[4] = 0;
    s->use_pending = 1;
    start(s, SPRITE_STRIPS);
}

void gfx_screen_fade(int from, int to, int frames) {
    frames = std::max(1, frames);  // a fade of 0 frames takes one
    // 0 to 255 over 30 frames steps by 8: alphas 0, 8, ... 248 are each shown for a frame, then
    // 256 passes the end and alpha is set to 255.
    int step = (to - from) / frames;
    if (step == 0) step = to > from ? 1 : -1;
    // A full 640x480 box on the fade sprite, made a black fill below.
    gfx_set_sprite(kSpriteFadeBox, 0, 0, 640, 480, 0, 0, 0);
    gfx_make_fill_sprite(kSpriteFadeBox);
    gfx_set_sprite_argb(kSpriteFadeBox, from, 0, 0, 0);
    for (int current = from;;) {
        if ((step > 0 && current >= to) || (step < 0 && current <= to)) {
            gfx_set_sprite_argb(kSpriteFadeBox, to, 0, 0, 0);
            return;
        }
        gfx_set_sprite_alpha(kSpriteFadeBox, current);
        current += step;
        app_frame_step();
    }
}

void gfx_fade_out_to_black(int frames) { gfx_screen_fade(0, 255, frames); }

void gfx_fade_in_from_black(int frames) {
    gfx_screen_fade(255, 0, frames);
    // The cleared fade sprite is inactive, so nothing is left covering the screen.
    gfx_clear_sprite(kSpriteFadeBox);
}
