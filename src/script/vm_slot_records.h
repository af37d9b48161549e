// The picture records of GameState: per picture slot, the picture number shown
// (0 = nothing recorded) and the colour filter it was loaded with.
#pragma once

#include "plat_types.h"
#include "script/vm_game_state.h"

constexpr int kBackgroundPictureSlot = 4;

// Picture numbers are unsigned 16-bit: the record's s16 holds 32,768 and above as negatives.
inline u16 vm_recorded_picture(int slot) { return static_cast<u16>(g_game_state.slot_picture[slot]); }
inline u8 vm_recorded_filter(int slot) { return g_game_state.slot_filter[slot]; }

inline bool vm_record_matches(int slot, u16 picture, u8 filter) {
    return vm_recorded_picture(slot) == picture && vm_recorded_filter(slot) == filter;
}

inline void vm_set_record(int slot, u16 picture, u8 filter) {
    g_game_state.slot_picture[slot] = static_cast<s16>(picture);
    g_game_state.slot_filter[slot] = filter;
}

inline void vm_clear_record(int slot) { vm_set_record(slot, 0, 0); }
