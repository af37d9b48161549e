// The per-frame sprite dispatch and the effect drawers: moves, grey ramp,
// fills, mask, wipes, crossfade, fade-out release, blinds and strips.
#include "gfx/gfx_sprite_draw.h"

#include "app/app_system_file.h"
#include "input/inp_keys.h"
#include "input/inp_mouse.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_picture_draw.h"
#include "gfx/gfx_picture_slots.h"
#include "gfx/gfx_quad_batch.h"
#include "gfx/gfx_sprites.h"
#include "script/vm_char_slots.h"
#include "script/vm_game_state.h"
#include "script/vm_message.h"

namespace {

// Slot numbers come from sprites set by scripts, so a slot outside 0..kPictureSlotCount-1 is never
// flipped.
bool slot_in_range(int slot) { return slot >= 0 && slot < kPictureSlotCount; }

void flip(const Sprite& s) {
    if (slot_in_range(s.picture_slot)) gfx_flip_picture_slot(s.picture_slot);
}

// With a step of 0 neither test holds, so the effect never ends by itself; from 250 toward 255 by
// 10 it is not done, then 260 is.
bool linear_done(s16 current, s16 target, s16 step) {
    return (step > 0 && current >= target) || (step < 0 && current <= target);
}

void end_effect(Sprite& s) { s.effect_running = 0; }

// A background transition draws the old scene's characters between the old
// and the new background.
void draw_character_layers(int n) {
    if (n != kSpriteBackground) return;
    // The flag makes gfx_draw_sprite_range skip the character layers for the rest of the frame, so
    // they are drawn once, between the old and new backgrounds.
    g_character_layers_drawn = 1;
    // Last layer first, so lower numbers land on top, as in the range drawing.
    for (int c = kSpriteLastCharacterLayer; c >= kSpriteFirstCharacterLayer; --c)
        if (g_sprites[c].active != 0) gfx_draw_sprite(c);
}

void clear_stage_after(int n) {
    // Once the background transition ends, the old scene's character slots are cleared.
    if (n == kSpriteBackground) vm_clear_char_slots();
}

// Wipes, blinds, strips and crossfade end the same way: the new picture becomes the shown one.
void end_transition(int n, Sprite& s) {
    // The flipped slot is then drawn with use_pending 0 as the finished picture.
    end_effect(s);
    s.use_pending = 0;
    flip(s);
    gfx_draw_picture_sprite(&s);
    clear_stage_after(n);
}

void draw_old_picture(const Sprite& s) {
    // The copy draws the shown picture while the sprite itself keeps use_pending for the incoming
    // one.
    Sprite old = s;
    old.use_pending = 0;
    gfx_draw_picture_sprite(&old);
}

void draw_picture(int, Sprite& s) {
    flip(s);
    gfx_draw_picture_sprite(&s);
}

void draw_fill(int, Sprite& s) { gfx_draw_fill_sprite(&s); }

// param[0] is the current x, param[1] the target, param[2] the step; picture slot 0 draws a fill
// instead. From 0 to 100 by 25 it draws at 0, 25, 50, 75, then lands on 100 and ends.
void draw_move_x(int, Sprite& s) {
    auto draw = [&s](bool flipping) {
        if (s.picture_slot == 0) {
            gfx_draw_fill_sprite(&s);
            return;
        }
        if (flipping) flip(s);
        gfx_draw_picture_sprite(&s);
    };
    // When the effect is not running, the slot is not flipped.
    if (s.effect_running == 0) return draw(false);
    if (linear_done(s.param[0], s.param[1], s.param[2]) || gfx_effect_skip_requested()) {
        s.param[0] = s.param[1];
        s.x = s.param[1];
        end_effect(s);
        return draw(true);
    }
    s.x = s.param[0];
    draw(true);
    s.param[0] = static_cast<s16>(s.param[0] + s.param[2]);
}

void draw_grey_ramp(int, Sprite& s) {
    if (s.effect_running == 0) return gfx_draw_picture_sprite(&s);
    if (linear_done(s.param[0], s.param[1], s.param[2]) || gfx_effect_skip_requested()) {
        s.param[0] = s.param[1];
        // The end colour is param[1] cut to 8 bits, the same grey on all three channels.
        s.r = s.g = s.b = static_cast<u8>(s.param[1]);
        end_effect(s);
    } else {
        s.r = s.g = s.b = static_cast<u8>(s.param[0]);
        s.param[0] = static_cast<s16>(s.param[0] + s.param[2]);
    }
    flip(s);
    gfx_draw_picture_sprite(&s);
}

void draw_fill_fade(int, Sprite& s) {
    if (s.effect_running == 0) return gfx_draw_fill_sprite(&s);
    if (linear_done(s.param[0], s.param[1], s.param[2]) || gfx_effect_skip_requested()) {
        s.a = static_cast<u8>(s.param[1]);
        end_effect(s);
        return gfx_draw_fill_sprite(&s);
    }
    s.a = static_cast<u8>(s.param[0]);
    gfx_draw_fill_sprite(&s);
    s.param[0] = static_cast<s16>(s.param[0] + s.param[2]);
}

// param[5] is the alpha offset passed each frame, param[2] its doubled step, param[3] a done flag.
// With step 100 from -155: 45, 145, 245, 345 sets the flag, and the next frame uploads 255 and
// ends.
void draw_mask(int, Sprite& s) {
    if (s.effect_running == 0) return gfx_draw_picture_sprite(&s);
    if (s.param[3] != 0 || gfx_effect_skip_requested()) {
        // The finish is ±255 by direction, whatever offset was reached.
        s.param[5] = static_cast<s16>(s.param[2] > 0 ? 255 : -255);
        gfx_upload_picture_alpha_offset(kMaskPictureSlot, s.param[5], g_mask_picture_copy);
        end_effect(s);
        return gfx_draw_picture_sprite(&s);
    }
    gfx_upload_picture_alpha_offset(kMaskPictureSlot, s.param[5], g_mask_picture_copy);
    gfx_draw_picture_sprite(&s);
    s.param[5] = static_cast<s16>(s.param[5] + s.param[2]);
    if ((s.param[2] > 0 && s.param[5] >= 256) || (s.param[2] < 0 && s.param[5] <= -256)) s.param[3] = 1;
}

// Kind 4 (vertical = false) and kind 9 (vertical = true).
void draw_wipe(int n, Sprite& s, bool vertical) {
    // param[3..5] hold the original size, position and source. A positive step grows the new
    // picture from the near edge; a negative one slides position and source along while shrinking
    // the size, revealing from the far edge.
    if (s.effect_running == 0) return gfx_draw_picture_sprite(&s);
    s16& size = vertical ? s.h : s.w;
    s16& pos = vertical ? s.y : s.x;
    s16& src = vertical ? s.src_y : s.src_x;
    const s16 progress = s.param[0], end = s.param[1], step = s.param[2];
    if (linear_done(progress, end, step) || gfx_effect_skip_requested()) {
        if (step > 0) {
            size = end;
        } else {
            pos = s.param[4];
            src = s.param[5];
            size = s.param[3];
        }
        end_transition(n, s);
        return;
    }
    // The old picture is rebuilt from the saved originals below, so it covers the full area
    // underneath.
    Sprite old = s;
    if (step > 0) {
        size = progress;
        s.soft_edge_side = static_cast<s16>(vertical ? 3 : 1);
    } else {
        pos = progress;
        src = static_cast<s16>(s.param[5] + progress);
        // With originals w 640, x 0, src 0 and progress 480: x 480, src 480, w 160.
        size = static_cast<s16>(s.param[3] - progress);
        // Soft-edge side is 1 or 3 for growing wipes and 2 or 4 for sliding ones, by axis.
        s.soft_edge_side = static_cast<s16>(vertical ? 4 : 2);
    }
    (vertical ? old.y : old.x) = s.param[4];
    (vertical ? old.src_y : old.src_x) = s.param[5];
    (vertical ? old.h : old.w) = s.param[3];
    old.use_pending = 0;
    gfx_draw_picture_sprite(&old);
    draw_character_layers(n);
    gfx_draw_picture_sprite_wipe(&s);
    s.param[0] = static_cast<s16>(progress + step);
}

void draw_wipe_x(int n, Sprite& s) { draw_wipe(n, s, false); }
void draw_wipe_y(int n, Sprite& s) { draw_wipe(n, s, true); }

void draw_nothing(int, Sprite&) {}

void draw_fade_out(int n, Sprite& s) {
    // Ends once the step would take alpha to zero or below: a = 255 with step 8 ends when a
    // reaches 7.
    if (s.param[0] >= s.a || gfx_effect_skip_requested()) {
        int slot = s.picture_slot;
        if (slot_in_range(slot)) {
            // The game state's picture and filter records for the slot are cleared with the slot,
            // then the sprite is zeroed.
            g_game_state.slot_picture[slot] = 0;
            g_game_state.slot_filter[slot] = 0;
            gfx_release_picture_slot(slot);
        }
        gfx_clear_sprite(n);
        return;
    }
    gfx_draw_picture_sprite(&s);
    s.a = static_cast<u8>(s.a - s.param[0]);
}

void draw_crossfade(int n, Sprite& s) {
    if (s.effect_running == 0) return gfx_draw_picture_sprite(&s);
    const s16 step = s.param[0];
    // Phase 0 (param[2] == 0) ends only on a skip; phase 1 ends when the step reaches the outgoing
    // alpha.
    bool ends = s.param[2] == 0 ? gfx_effect_skip_requested() : step >= s.a || gfx_effect_skip_requested();
    if (ends) {
        flip(s);
        s.a = 255;
        end_effect(s);
        gfx_draw_picture_sprite(&s);
        clear_stage_after(n);
        return;
    }
    // The shown picture at alpha a, the characters, then the incoming copy with use_pending 1 at
    // alpha param[1].
    gfx_draw_picture_sprite(&s);
    draw_character_layers(n);
    Sprite incoming = s;
    incoming.a = static_cast<u8>(s.param[1]);
    incoming.use_pending = 1;
    gfx_draw_picture_sprite(&incoming);
    if (s.param[2] == 0) {
        // Phase 0 raises the incoming alpha: with step 16 it goes 0, 16, ... 240, then 256 is
        // capped to 255 and phase 1 starts lowering a.
        if (s.param[1] + step >= 255) {
            s.param[1] = 255;
            s.param[2] = 1;
        } else {
            s.param[1] = static_cast<s16>(s.param[1] + step);
        }
    } else {
        s.a = static_cast<u8>(s.a - step);
    }
}

void draw_blinds(int n, Sprite& s) {
    if (s.effect_running == 0) return gfx_draw_picture_sprite(&s);
    // param[2] grows by param[1] in sixteenths; with pitch 32 and step 17 it ends at 272, when 17
    // * 2 reaches the pitch.
    if ((s.param[2] >> 4) * 2 >= s.param[0] || gfx_effect_skip_requested()) return end_transition(n, s);
    draw_old_picture(s);
    draw_character_layers(n);
    gfx_draw_picture_sprite_blinds(&s);
    s.param[2] = static_cast<s16>(s.param[2] + s.param[1]);
}

// Strips open in order (from the last when descending); a strip starts only once the one before
// has reached 32, and each stops at 256.
void advance_strips(int count, bool descending, int step) {
    for (int k = 0; k < count; ++k) {
        int i = descending ? count - 1 - k : k;
        if (g_strip_progress[i] >= 256) continue;
        if (k > 0) {
            int before = descending ? i + 1 : i - 1;
            if (g_strip_progress[before] < 32) continue;
        }
        int value = g_strip_progress[i] + step;
        g_strip_progress[i] = static_cast<u16>(value >= 256 ? 256 : value);
        // value == step means this strip was at 0 and has just started, so the loop stops there.
        if (value == step) return;  // at most one new strip starts per frame
    }
}

void draw_strips(int n, Sprite& s) {
    if (s.effect_running == 0) return gfx_draw_picture_sprite(&s);
    const int orientation = s.param[3];
    // Orientations 2 and 3 use 15 strips, the others 20; odd orientations open from the last
    // strip.
    const int count = orientation == 2 || orientation == 3 ? 15 : 20;
    bool all_open = true;
    for (int i = 0; i < count; ++i) all_open = all_open && g_strip_progress[i] >= 256;
    // param[4] latches once every strip is open, ending the transition on this frame.
    if (all_open) s.param[4] = 1;
    if (s.param[4] != 0 || gfx_effect_skip_requested()) return end_transition(n, s);
    draw_old_picture(s);
    draw_character_layers(n);
    gfx_draw_picture_sprite_strips(&s);
    advance_strips(count, (orientation & 1) != 0, s.param[1]);
}

using Drawer = void (*)(int, Sprite&);
// Indexed by the sprite's kind, so the order must match the kind numbers: 4 is the horizontal
// wipe, 9 the vertical, 5 draws nothing.
constexpr Drawer kDrawers[] = {
    draw_picture, draw_fill,      draw_move_x,    draw_grey_ramp, draw_wipe_x,  draw_nothing, draw_fade_out,
    draw_crossfade, draw_fill_fade, draw_wipe_y, draw_mask,      draw_blinds, draw_strips,
};

}  // namespace

bool gfx_effect_skip_requested() {
    // A set unskippable flag outweighs every input and setting below.
    if (g_effects_unskippable != 0) return false;
    const MouseState* mouse = inp_get_mouse_state();
    return (g_input_held & INP_CTRL) != 0 || (g_input_pressed & INP_ENTER) != 0 ||
           (mouse != nullptr && mouse->scroll == INP_SCROLL_DOWN) || g_skip_mode == 1 ||
           g_system_record.effects_on == 0;
}

void gfx_draw_sprite(int n) {
    if (n < 0 || n >= kSpriteCount) return;
    Sprite& s = g_sprites[n];
    // A kind past the table's end draws nothing.
    if (s.kind < sizeof kDrawers / sizeof kDrawers[0]) kDrawers[s.kind](n, s);
}

void gfx_draw_sprite_range(int first, int end) {
    // Numbers run downward, so lower sprite numbers are drawn later and end up on top.
    for (int n = end - 1; n >= first; --n) {
        if (n < 0 || n >= kSpriteCount || g_sprites[n].active == 0) continue;
        if (g_character_layers_drawn != 0 && n >= kSpriteFirstCharacterLayer && n <= kSpriteLastCharacterLayer)
            continue;
        gfx_draw_sprite(n);
    }
}
