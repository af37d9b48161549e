// The screen effects: white flashes, the vertical and two-axis shakes, and the
// overlay pictures that come in or go out through their mask.
#include <cstdio>
#include <cstdlib>

#include "content/arc_loader.h"
#include "gfx/gfx_anims.h"
#include "gfx/gfx_picture_formats.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_sprites.h"
#include "input/inp_keys.h"
#include "plat_window.h"
#include "script/vm_char_slots.h"
#include "script/vm_commands.h"
#include "script/vm_interp.h"
#include "script/vm_message.h"
#include "script/vm_operand.h"
#include "script/vm_transition.h"

namespace {

// Each type selects one effect: 221 is the flash, 222 and 223 are the shakes, and 224-227 bring
// the two overlay sets in or out. Any other type takes the overlay path.
constexpr u16 kFlash = 221;
constexpr u16 kVerticalShake = 222;
constexpr u16 kTwoAxisShake = 223;
constexpr u16 kOverlayIn = 224;
constexpr u16 kOverlayOut = 225;
constexpr u16 kSecondOverlayIn = 226;
constexpr u16 kSecondOverlayOut = 227;
// An overlay's picture number is its set's base plus n, so n runs from 1 to 30.
constexpr int kFirstOverlayBase = 59999;   // overlays 60000-60029
constexpr int kSecondOverlayBase = 60099;  // overlays 60100-60129
constexpr int kDefaultOverlay = 30;
constexpr int kDefaultFramesPerStep = 3;
constexpr int kShakeSprites = kSpriteLastCharacterLayer - kSpriteFirstCharacterLayer + 1;
constexpr char kErrorCaption[] = "\x83\x47\x83\x89\x81\x5b";  // "エラー"

// n counts flashes or shake cycles, or picks the overlay. frames_per_step is how long each flash
// half or shake position lasts.
struct Effect {
    u16 type;
    int n;
    int value;  // ms for the flash and overlays, pixels for the shakes
    int frames_per_step;
};

bool is_shake(u16 type) { return type == kVerticalShake || type == kTwoAxisShake; }
// True for the flash and for every type above 223. For these, the third operand is a duration in
// ms and not a pixel amplitude.
bool is_timed(u16 type) { return type == kFlash || type > kTwoAxisShake; }

// These are the defaults when operands are absent: one flash of 3 frames on and 3 off, two
// vertical swings of 8 px, three two-axis cycles of 10 px, or overlay 30 over 500 ms.
Effect default_effect(u16 type) {
    switch (type) {
        case kFlash: return {type, 1, 50, kDefaultFramesPerStep};
        case kVerticalShake: return {type, 2, 8, kDefaultFramesPerStep};
        case kTwoAxisShake: return {type, 3, 10, kDefaultFramesPerStep};
        default: return {type, kDefaultOverlay, 500, kDefaultFramesPerStep};
    }
}

// The third operand is looked for only when n was read, matching "vo+o" in the opcode table. Each
// absent operand keeps its default.
Effect read_effect() {
    Effect e = default_effect(static_cast<u16>(vm_operand_value(vm_fetch_operand())));
    if (!vm_value_follows()) return e;
    e.n = vm_operand_value(vm_fetch_operand());
    // Flashes and shakes run at least once. An overlay n outside 1-29 falls back to 30, so 0 and
    // 31 both pick the last overlay of the set.
    if (e.type >= kFlash && e.type <= kTwoAxisShake) {
        if (e.n <= 0) e.n = 1;
    } else if (e.n < 1 || e.n > 29) {
        e.n = kDefaultOverlay;
    }
    if (!vm_value_follows()) return e;
    u32 value = vm_fetch_operand();
    if (is_timed(e.type)) {
        // A duration becomes frames at 60 per second: 500 ms gives 30 frames per step, and 50 ms
        // gives 3, the default.
        e.value = vm_transition_ms(value);
        e.frames_per_step = e.value * 60 / 1000;
    } else {
        e.value = vm_operand_value(value);
        // A zero amplitude becomes 1 pixel, so a given shake always moves the stage.
        if (e.value == 0) e.value = 1;
    }
    return e;
}

// Ctrl or skip mode shortens an effect. Enter or Ctrl held can end a long one early.
bool hurried() { return (g_input_held & INP_CTRL) != 0 || g_skip_mode != 0; }
bool held_to_end() { return (g_input_held & (INP_ENTER | INP_CTRL)) != 0; }

void flash(const Effect& e) {
    for (int k = 1; k <= e.n; ++k) {
        gfx_set_sprite(kSpriteFadeBox, 0, 0, 640, 480, 0, 0, 0);
        gfx_make_fill_sprite(kSpriteFadeBox);
        gfx_set_sprite_argb(kSpriteFadeBox, 255, 255, 255, 255);
        vm_wait_frames(static_cast<u32>(e.frames_per_step));
        gfx_clear_sprite(kSpriteFadeBox);
        vm_wait_frames(static_cast<u32>(e.frames_per_step));
        // The early exit is checked only from the eleventh flash on, so up to ten flashes run in
        // full.
        if (k >= 11 && held_to_end()) break;
    }
}

// Where the stage stood before the shake. Animated characters are moved by their
// anchors: the animation update places their sprites from the anchors every frame.
struct StagePlace {
    // These are the saved places of the character-layer sprites. The anchors are indexed by slot
    // 1-3, and entry 0 is unused.
    s16 x[kShakeSprites], y[kShakeSprites];
    s16 anchor_x[kCharSlotCount + 1], anchor_y[kCharSlotCount + 1];
};

StagePlace save_stage() {
    StagePlace p{};
    for (int i = 0; i < kShakeSprites; ++i) {
        p.x[i] = g_sprites[kSpriteFirstCharacterLayer + i].x;
        p.y[i] = g_sprites[kSpriteFirstCharacterLayer + i].y;
    }
    for (int slot = 1; slot <= kCharSlotCount; ++slot) {
        p.anchor_x[slot] = g_anim_slots[slot].x;
        p.anchor_y[slot] = g_anim_slots[slot].y;
    }
    return p;
}

// Offsets apply to the saved places, not the current ones, so the stage never drifts. The
// background is not saved: it goes to (dx, dy), and (0, 0) puts it back at the origin. Hidden
// animation slots keep their anchors.
void shift_stage(const StagePlace& p, int dx, int dy) {
    gfx_move_sprite(kSpriteBackground, dx, dy);
    for (int i = 0; i < kShakeSprites; ++i) gfx_move_sprite(kSpriteFirstCharacterLayer + i, p.x[i] + dx, p.y[i] + dy);
    for (int slot = 1; slot <= kCharSlotCount; ++slot) {
        if (g_anim_slots[slot].shown == 0) continue;
        g_anim_slots[slot].x = static_cast<s16>(p.anchor_x[slot] + dx);
        g_anim_slots[slot].y = static_cast<s16>(p.anchor_y[slot] + dy);
    }
}

void vertical_shake(const Effect& e, const StagePlace& p) {
    // This takes 2n steps alternating down and up. The defaults give +8, -8, +8, -8 px, and the
    // stage returns to rest even when held input ends the shake early.
    for (int k = 0; k < 2 * e.n; ++k) {
        int s = k % 2 == 0 ? 1 : -1;
        shift_stage(p, 0, s * e.value);
        vm_wait_frames(static_cast<u32>(e.frames_per_step));
        if (k + 1 >= 21 && held_to_end()) break;
    }
    shift_stage(p, 0, 0);
}

void two_axis_shake(const Effect& e, const StagePlace& p) {
    const int a = e.value;
    const int offsets[4][2] = {{-a, -a}, {-a, a}, {a, -a}, {a, a}};
    // Each cycle visits the four corners at distance value and then returns to rest. The defaults
    // give three cycles of 10 px, which is 15 positions.
    for (int cycle = 1; cycle <= e.n; ++cycle) {
        for (const auto& o : offsets) {
            shift_stage(p, o[0], o[1]);
            vm_wait_frames(static_cast<u32>(e.frames_per_step));
        }
        shift_stage(p, 0, 0);
        if (cycle >= 11 && held_to_end()) break;
    }
}

// The mask transition re-uploads the entry's palette every frame, so only a whole
// kind-1 TX of 3 x 2 tiles can be an overlay. Anything else is refused like a
// missing picture (a missing one is reported the same way).
bool overlay_usable(int number) {
    u32 size = 0;
    s32 owned = 0;
    u8* data = static_cast<u8*>(arc_load_resource(RESOURCE_PICTURE, number, &size, &owned, nullptr));
    TxPicture pic{};
    bool usable = data != nullptr && size >= kMaskPictureBytes && gfx_parse_tx(data, size, &pic) == PictureError::none &&
                  pic.kind == kPixelIndexed && pic.cols == kMaxTileCols && pic.rows == kMaxTileRows;
    // The buffer is freed only when the loader reports that the caller owns it.
    if (owned != 0) std::free(data);
    if (!usable) {
        char text[64];
        std::snprintf(text, sizeof text, "VIS%05d VIS ERROR 1", number);
        plat_message_box(text, kErrorCaption, PlatButtons::ok, PlatIcon::none);
    }
    return usable;
}

void overlay(const Effect& e) {
    // For example, type 224 with n 5 loads 60004, and type 226 with the default n 30 loads 60129.
    // Types below 221 use the first set and types above 227 use the second.
    int number = (e.type <= kOverlayOut ? kFirstOverlayBase : kSecondOverlayBase) + e.n;
    if (!overlay_usable(number)) return;
    gfx_load_picture(kMaskPictureSlot, number);
    gfx_set_sprite(kSpriteMaskOverlay, 0, 0, 640, 480, kMaskPictureSlot, 0, 0);
    // Coming in fades the mask from 0 to 255 over value ms, and going out fades it from 255 to 0.
    // The command then waits until that transition ends.
    if (e.type == kOverlayIn || e.type == kSecondOverlayIn) {
        gfx_start_mask_transition(kSpriteMaskOverlay, e.value, 0, 255);
    } else if (e.type == kOverlayOut || e.type == kSecondOverlayOut) {
        gfx_start_mask_transition(kSpriteMaskOverlay, e.value, 255, 0);
    } else {
        return;  // shown from the next frame on
    }
    gfx_wait_sprite_effect(kSpriteMaskOverlay);
}

}  // namespace

void cmd_screen_effect() {
    Effect e = read_effect();
    // The stage is saved before the dispatch, even for flashes and overlays, which never move it.
    StagePlace place = save_stage();
    // Hurrying cuts each step to one frame and each shake to one cycle. Flash counts are kept, and
    // overlay durations are unaffected because the overlay uses value in ms.
    if (hurried()) {
        e.frames_per_step = 1;
        if (is_shake(e.type)) e.n = 1;
    }
    switch (e.type) {
        case kFlash: return flash(e);
        case kVerticalShake: return vertical_shake(e, place);
        case kTwoAxisShake: return two_axis_shake(e, place);
        default: return overlay(e);
    }
}
