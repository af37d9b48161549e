// The transition tail that ends the staging commands: an optional effect
// selector, and only after it an optional duration in milliseconds.
#pragma once

#include "plat_types.h"

constexpr u16 kEffectCrossfade = 200;      // crossfade when showing, fade out when hiding
constexpr int kDefaultTransitionMs = 300;  // without a duration operand
constexpr int kShortestTransitionMs = 17;  // one frame: the effect starters need at least that

struct VmTransition {
    u16 effect;  // the selector's value, 0 without one
    int ms;      // 17-65,535
};

// Reads the tail at GameState.pc. A duration without a selector is left unread.
VmTransition vm_read_transition_tail();
// A duration operand's value as an unsigned 16-bit number (so -1 is 65,535), at least 17 ms.
int vm_transition_ms(u32 packed_operand);
// Reads a duration when an expression follows; default_ms otherwise. At least 17 ms either way.
int vm_read_optional_ms(int default_ms);
