// The transition tail reader shared by the character, layout and background commands.
#include "script/vm_transition.h"

#include <algorithm>

#include "script/vm_operand.h"

int vm_transition_ms(u32 packed_operand) {
    int ms = static_cast<u16>(vm_operand_value(packed_operand));
    return std::max(ms, kShortestTransitionMs);
}

int vm_read_optional_ms(int default_ms) {
    // The default goes through the same 17 ms floor as a duration that is read.
    if (!vm_value_follows()) return std::max(default_ms, kShortestTransitionMs);
    return vm_transition_ms(vm_fetch_operand());
}

VmTransition vm_read_transition_tail() {
    VmTransition tail{0, kDefaultTransitionMs};
    if (!vm_selector_follows()) return tail;
    // The effect number is the upper 16 bits of the packed operand, and a duration is looked for
    // only after it.
    tail.effect = static_cast<u16>(vm_fetch_operand() >> 16);
    tail.ms = vm_read_optional_ms(kDefaultTransitionMs);
    return tail;
}
