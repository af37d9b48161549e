// The character slot commands: show a full-width picture at home or at a place,
// hide one slot or all three, each at once or with a fade.
#include "gfx/gfx_sprites.h"
#include "script/vm_char_slots.h"
#include "script/vm_commands.h"
#include "script/vm_operand.h"
#include "script/vm_transition.h"

namespace {

u16 read_picture() { return static_cast<u16>(vm_operand_value(vm_fetch_operand())); }
int read_signed() { return vm_operand_value(vm_fetch_operand()); }

// Loads, places and records; the crossfade runs over the following frames.
void show_new_picture(int slot, u16 picture, int x, int y, const VmTransition& tail) {
    vm_load_char_picture(slot, picture);
    vm_place_char(slot, x, y, kCharFullWidth, false);
    if (tail.effect == kEffectCrossfade) vm_crossfade_char_slot(slot, tail.ms);
    vm_record_char(slot, picture);
}

void show_at_home(int slot) {
    u16 picture = read_picture();
    VmTransition tail = vm_read_transition_tail();
    vm_wait_char_slot(slot);
    if (vm_char_shows(slot, picture)) return;
    show_new_picture(slot, picture, vm_char_home_x(slot), 0, tail);
}

void show_at(int slot) {
    u16 picture = read_picture();
    int x = read_signed();
    int y = read_signed();
    VmTransition tail = vm_read_transition_tail();
    vm_wait_char_slot(slot);
    if (vm_char_shows(slot, picture)) {
        vm_move_char(slot, x, y);
        return;
    }
    show_new_picture(slot, picture, x, y, tail);
}

void hide(int slot) {
    VmTransition tail = vm_read_transition_tail();
    vm_wait_char_slot(slot);
    // The fade-out clears the record and releases the picture slot when it ends.
    if (tail.effect == kEffectCrossfade) vm_fade_out_char_slot(slot, tail.ms);
    else vm_empty_char_slot(slot);
}

}  // namespace

void cmd_char1() { show_at_home(1); }
void cmd_char2() { show_at_home(2); }
void cmd_char3() { show_at_home(3); }
void cmd_char1_at() { show_at(1); }
void cmd_char2_at() { show_at(2); }
void cmd_char3_at() { show_at(3); }
void cmd_char1_hide() { hide(1); }
void cmd_char2_hide() { hide(2); }
void cmd_char3_hide() { hide(3); }

void cmd_chars_hide() {
    VmTransition tail = vm_read_transition_tail();
    for (int sprite = kSpriteFirstCharacterLayer; sprite <= kSpriteLastCharacterLayer; ++sprite)
        gfx_wait_sprite_effect(sprite);
    if (tail.effect != kEffectCrossfade) return vm_clear_char_slots();
    for (int sprite = kSpriteFirstCharacterLayer; sprite <= kSpriteLastCharacterLayer; ++sprite)
        gfx_start_fade_out_release(sprite, tail.ms);
}
