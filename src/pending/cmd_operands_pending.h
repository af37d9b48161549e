// Operand readers for the stand-in commands: each reads what its command
// would read, so that scripts stay in step, and ignores the values.
#pragma once

#include "script/vm_operand.h"

inline void pending_value() { vm_fetch_operand(); }
inline void pending_values(int count) {
    for (int i = 0; i < count; ++i) vm_fetch_operand();
}
inline bool pending_optional_value() {
    if (!vm_value_follows()) return false;
    vm_fetch_operand();
    return true;
}
inline void pending_optional_selector() {
    if (vm_selector_follows()) vm_fetch_operand();
}
// An optional selector, and only after it an optional duration.
inline void pending_transition_tail() {
    if (!vm_selector_follows()) return;
    vm_fetch_operand();
    pending_optional_value();
}
inline void pending_text() { vm_pass_text_operand(vm_fetch_operand()); }
inline void pending_optional_label() {
    if (vm_label_follows()) vm_fetch_operand();
}
