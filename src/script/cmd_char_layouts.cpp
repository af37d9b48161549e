// The character layout families: pictures 384, 512 or 640 wide in one slot at a
// fixed place or at (x, y), optionally animated, and the three-slot commands.
#include "script/vm_char_slots.h"
#include "script/vm_commands.h"
#include "script/vm_operand.h"
#include "script/vm_slot_records.h"
#include "script/vm_transition.h"

namespace {

constexpr int kSideOffset = 180;  // the left and right slots sit this far from the centre

s16 read_value() { return vm_operand_value(vm_fetch_operand()); }
void skip_operand() { vm_fetch_operand(); }
// Only exactly 1 selects the animated form.
bool read_anim() { return read_value() == 1; }

// The fixed place of a picture w wide: centred in slot 1, 180 to the left in 2, to the right in 3.
int fixed_x(int slot, int w) {
    int centre = (kCharFullWidth - w) / 2;
    return slot == 2 ? centre - kSideOffset : slot == 3 ? centre + kSideOffset : centre;
}

struct SingleShow {
    int slot, w, x, y;
    u16 picture;
    bool animated;
};

void show_single(const SingleShow& show) {
    VmTransition tail = vm_read_transition_tail();
    vm_wait_char_slot(show.slot);
    // Unlike the plain show-at commands, a repeated picture is not moved.
    if (vm_char_shows(show.slot, show.picture)) return;
    vm_load_char_picture(show.slot, show.picture);
    vm_place_char(show.slot, show.x, show.y, show.w, show.animated);
    if (tail.effect == kEffectCrossfade) vm_crossfade_char_slot(show.slot, tail.ms);
    vm_record_char(show.slot, show.picture);
}

// picture, ignored, anim (the 384 and 512 members); picture, anim (640).
void show_fixed(int slot, int w) {
    u16 picture = static_cast<u16>(read_value());
    if (w != kCharFullWidth) skip_operand();
    bool animated = read_anim();
    show_single({slot, w, fixed_x(slot, w), 0, picture, animated});
}

// picture, ignored, x, y, anim (384 and 512); picture, x, y, anim (640).
void show_xy(int slot, int w) {
    u16 picture = static_cast<u16>(read_value());
    if (w != kCharFullWidth) skip_operand();
    int x = read_value();
    int y = read_value();
    bool animated = read_anim();
    show_single({slot, w, x, y, picture, animated});
}

// The three-slot members: operands go to slots 2 (left), 1 (centre), 3 (right).
constexpr int kSlotOrder[kCharSlotCount] = {2, 1, 3};

struct ThreeShow {
    int w;
    s16 operand[kCharSlotCount + 1];  // by slot: above 0 picture, 0 no change, below 0 empty
    bool animated;
};

bool differs(int slot, s16 operand) { return operand > 0 && !vm_char_shows(slot, static_cast<u16>(operand)); }

void place_and_record(const ThreeShow& show, int slot) {
    vm_place_char(slot, fixed_x(slot, show.w), 0, show.w, show.animated);
    vm_record_char(slot, static_cast<u16>(show.operand[slot]));
}

void show_three(const ThreeShow& show) {
    VmTransition tail = vm_read_transition_tail();
    for (int slot : kSlotOrder) vm_wait_char_slot(slot);
    bool load[kCharSlotCount + 1] = {};
    for (int slot : kSlotOrder) {
        load[slot] = differs(slot, show.operand[slot]);
        if (load[slot]) vm_load_char_picture(slot, static_cast<u16>(show.operand[slot]));
    }
    const bool fade = tail.effect == kEffectCrossfade;
    for (int slot : kSlotOrder) {
        if (load[slot]) {
            place_and_record(show, slot);
            if (fade) vm_crossfade_char_slot(slot, tail.ms);
        } else if (show.operand[slot] < 0 && vm_recorded_picture(slot) != 0) {
            // The fade-out clears the record when it ends.
            if (fade) vm_fade_out_char_slot(slot, tail.ms);
            else vm_empty_char_slot(slot);
        }
    }
}

// left, ignored, centre, ignored, right, ignored, anim.
void show_three_narrow(int w) {
    ThreeShow show{w, {}, false};
    for (int slot : kSlotOrder) {
        show.operand[slot] = read_value();
        skip_operand();
    }
    show.animated = read_anim();
    show_three(show);
}

}  // namespace

void cmd_char1_w384() { show_fixed(1, 384); }
void cmd_char2_w384() { show_fixed(2, 384); }
void cmd_char3_w384() { show_fixed(3, 384); }
void cmd_char1_w512() { show_fixed(1, 512); }
void cmd_char2_w512() { show_fixed(2, 512); }
void cmd_char3_w512() { show_fixed(3, 512); }
void cmd_char1_w640() { show_fixed(1, 640); }
void cmd_char2_w640() { show_fixed(2, 640); }
void cmd_char3_w640() { show_fixed(3, 640); }
void cmd_char1_xy384() { show_xy(1, 384); }
void cmd_char2_xy384() { show_xy(2, 384); }
void cmd_char3_xy384() { show_xy(3, 384); }
void cmd_char1_xy512() { show_xy(1, 512); }
void cmd_char2_xy512() { show_xy(2, 512); }
void cmd_char3_xy512() { show_xy(3, 512); }
void cmd_char1_xy640() { show_xy(1, 640); }
void cmd_char2_xy640() { show_xy(2, 640); }
void cmd_char3_xy640() { show_xy(3, 640); }

void cmd_chars_w384() { show_three_narrow(384); }
void cmd_chars_w512() { show_three_narrow(512); }

void cmd_chars() {
    ThreeShow show{kCharFullWidth, {}, false};
    for (int slot : kSlotOrder) show.operand[slot] = read_value();
    show_three(show);
}
