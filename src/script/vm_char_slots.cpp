// The character slots: sprite roles, the load and place steps, fades, and emptying.
#include "script/vm_char_slots.h"

#include "gfx/gfx_anims.h"
#include "gfx/gfx_picture_formats.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_sprites.h"
#include "script/vm_scene_filter.h"
#include "script/vm_slot_records.h"

namespace {

// Each slot owns four consecutive sprites from its first: slot 1 uses 641-644, slot 2 uses 645-648
// and slot 3 uses 649-652. So vm_char_sprite(2, CHAR_BODY) gives 645 + 3 = 648. Index 0 is unused,
// so slot must be 1-3.
constexpr int kFirstSpriteOfSlot[kCharSlotCount + 1] = {0, 641, 645, 649};
constexpr int kHomeX[kCharSlotCount + 1] = {0, 0, -180, 180};

// Visits the slot's sprites in ascending role order, blink first and body last.
template <class Each>
void for_each_sprite(int slot, Each each) {
    for (int role = CHAR_BLINK; role <= CHAR_BODY; ++role) each(vm_char_sprite(slot, static_cast<CharSprite>(role)));
}

}  // namespace

int vm_char_sprite(int slot, CharSprite role) { return kFirstSpriteOfSlot[slot] + role; }

int vm_char_home_x(int slot) { return kHomeX[slot]; }

void vm_wait_char_slot(int slot) {
    for_each_sprite(slot, [](int sprite) { gfx_wait_sprite_effect(sprite); });
}

bool vm_char_shows(int slot, u16 picture) { return vm_record_matches(slot, picture, g_colour_filter); }

void vm_load_char_picture(int slot, u16 picture) {
    // Only the three track sprites are cleared. The body stays, because vm_place_char sets it
    // again.
    const bool was_animated = g_anim_slots[slot].shown != 0;
    gfx_load_picture_filtered(slot, picture, static_cast<ColourFilter>(g_colour_filter));
    if (!was_animated) return;
    gfx_clear_sprite(vm_char_sprite(slot, CHAR_BLINK));
    gfx_clear_sprite(vm_char_sprite(slot, CHAR_MOUTH));
    gfx_clear_sprite(vm_char_sprite(slot, CHAR_THIRD));
}

void vm_place_char(int slot, int x, int y, int w, bool animated) {
    // A picture without animation data falls back to the plain form: otherwise the
    // slot would stay invisible while its record says it is shown.
    if (animated && g_anim_data[slot] != nullptr) {
        // The body sprite becomes the animation's base sprite, and track kAnimBlinkTrack is bound
        // to the blink sprite.
        gfx_show_anim(slot, x, y, vm_char_sprite(slot, CHAR_BODY));
        gfx_set_anim_track(slot, kAnimBlinkTrack, vm_char_sprite(slot, CHAR_BLINK), 0, 1);
        return;
    }
    // The plain form shows w x 480 from the picture slot numbered like the character slot,
    // starting at the picture's origin.
    gfx_set_sprite(vm_char_sprite(slot, CHAR_BODY), x, y, w, kCharHeight, slot, 0, 0);
}

void vm_move_char(int slot, int x, int y) {
    const int body = vm_char_sprite(slot, CHAR_BODY);
    AnimSlot& anim = g_anim_slots[slot];
    // The anchor moves by the body's step: a body at x 100 moved to 130 shifts the anchor by +30.
    // This is done only when the shown animation's base is this slot's body.
    if (anim.shown != 0 && anim.base_sprite == body) {
        const Sprite& s = g_sprites[body];
        anim.x = static_cast<s16>(anim.x + (x - s.x));
        anim.y = static_cast<s16>(anim.y + (y - s.y));
    }
    gfx_move_sprite(body, x, y);
}

void vm_crossfade_char_slot(int slot, int ms) {
    for_each_sprite(slot, [ms](int sprite) { gfx_start_crossfade(sprite, ms); });
}

void vm_fade_out_char_slot(int slot, int ms) {
    for_each_sprite(slot, [ms](int sprite) { gfx_start_fade_out_release(sprite, ms); });
}

void vm_record_char(int slot, u16 picture) { vm_set_record(slot, picture, g_colour_filter); }

void vm_empty_char_slot(int slot) {
    // A record of 0 marks an empty slot, so emptying it again does nothing.
    if (vm_recorded_picture(slot) == 0) return;
    vm_clear_record(slot);
    // The sprites are cleared before their picture slot is released.
    for_each_sprite(slot, [](int sprite) { gfx_clear_sprite(sprite); });
    gfx_release_picture_slot(slot);
}

void vm_clear_char_slots() {
    for (int slot = 1; slot <= kCharSlotCount; ++slot) vm_empty_char_slot(slot);
}
