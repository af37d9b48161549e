// The background change and the table of its transitions.
#include "script/vm_background.h"

#include "gfx/gfx_pictures.h"
#include "gfx/gfx_sprites.h"
#include "script/vm_char_slots.h"
#include "script/vm_operand.h"
#include "script/vm_slot_records.h"
#include "script/vm_transition.h"

namespace {

// Each kind maps to one graphics call on the background sprite.
enum class Transition { crossfade, wipe_x, wipe_y, blinds, strips };

struct TransitionEntry {
    u16 selector;
    Transition kind;
    s16 a, b;  // wipes: from and to; blinds: orientation and pitch; strips: pattern
};

// Selectors are matched exactly, and any selector not listed is a cut. For example, 208 wipes
// across from 640 to 0, and 233 runs blinds with orientation 1 and pitch 32.
constexpr TransitionEntry kTransitions[] = {
    {200, Transition::crossfade, 0, 0},
    {207, Transition::wipe_x, 0, 640},  {208, Transition::wipe_x, 640, 0},
    {209, Transition::wipe_y, 0, 480},  {210, Transition::wipe_y, 480, 0},
    {230, Transition::blinds, 0, 16},   {231, Transition::blinds, 1, 16},
    {232, Transition::blinds, 0, 32},   {233, Transition::blinds, 1, 32},
    {234, Transition::strips, 0, 0},    {235, Transition::strips, 1, 0},
    {236, Transition::strips, 2, 0},    {237, Transition::strips, 3, 0},
};

constexpr int kStripWidth = 32;

}  // namespace

// The search is linear and the first match wins. Blinds and strips take the duration last, while
// the other calls take it second.
bool vm_start_background_transition(u16 selector, int ms) {
    for (const TransitionEntry& t : kTransitions) {
        if (t.selector != selector) continue;
        switch (t.kind) {
            case Transition::crossfade: gfx_start_crossfade(kSpriteBackground, ms); break;
            case Transition::wipe_x: gfx_start_wipe_x(kSpriteBackground, ms, t.a, t.b); break;
            case Transition::wipe_y: gfx_start_wipe_y(kSpriteBackground, ms, t.a, t.b); break;
            case Transition::blinds: gfx_start_blinds(kSpriteBackground, t.a, t.b, ms); break;
            case Transition::strips: gfx_start_strips(kSpriteBackground, t.a, kStripWidth, ms); break;
        }
        return true;
    }
    return false;
}

void vm_change_background(u8 filter) {
    // The characters go first, whatever follows.
    vm_clear_char_slots();
    u16 picture = static_cast<u16>(vm_operand_value(vm_fetch_operand()));
    VmTransition tail = vm_read_transition_tail();
    // Any effect still running on the background ends before the scene-clear box is cleared and
    // the picture is reloaded.
    gfx_wait_sprite_effect(kSpriteBackground);
    gfx_clear_sprite(kSceneClearSprite);
    // A picture already shown with the same filter is left alone, with no reload and no
    // transition. Its tail has still been read, so the operands are consumed either way.
    if (!vm_record_matches(kBackgroundPictureSlot, picture, filter)) {
        gfx_load_picture_filtered(kBackgroundPictureSlot, picture, filter);
        gfx_set_sprite(kSpriteBackground, 0, 0, 640, 480, kBackgroundPictureSlot, 0, 0);
        vm_start_background_transition(tail.effect, tail.ms);
        vm_set_record(kBackgroundPictureSlot, picture, filter);
    }
    // This waits for the transition just started, so the command ends only after it does.
    gfx_wait_sprite_effect(kSpriteBackground);
}
