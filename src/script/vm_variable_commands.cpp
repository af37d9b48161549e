// The commands that assign to variables: let, set, add and random.
#include <algorithm>

#include "plat_thread.h"
#include "script/vm_commands.h"
#include "script/vm_operand.h"

namespace {
// Variables up to this index may hold negative values through let and add.
constexpr int kLastSignedVariable = 20;
}  // namespace

void cmd_let() {
    VmVariable variable = vm_fetch_lvalue();
    s16 value = vm_operand_value(vm_fetch_operand());
    // Variables above index 20 never take a negative value through let. Let on variable 25 with -3
    // stores 0, while on variable 5 it stores -3.
    if (value < 0 && variable.index > kLastSignedVariable) value = 0;
    vm_variable_set(variable, value);
}

void cmd_set() {
    VmVariable variable = vm_fetch_lvalue();
    // Unlike let, set stores a negative value whatever the index.
    vm_variable_set(variable, vm_operand_value(vm_fetch_operand()));
}

void cmd_add() {
    VmVariable variable = vm_fetch_lvalue();
    s32 amount = vm_operand_value(vm_fetch_operand());
    s16 old_value = vm_variable_get(variable);
    s32 result = 0;
    if (variable.index <= kLastSignedVariable) {
        // Low variables saturate at the signed 16-bit bounds, so 32,760 plus 10 gives 32,767.
        result = std::clamp<s32>(old_value + amount, -32768, 32767);
    } else {
        s32 old_unsigned = static_cast<u16>(old_value);
        result = std::clamp<s32>(old_unsigned + amount, 0, 32767);
        // A decrease that stays at or above 0 is kept, even above 32,767. A stored 40,000 minus
        // 100 gives 39,900, while 40,000 minus 50,000 gives 0.
        if (amount < 0 && old_unsigned + amount >= 0) result = old_unsigned + amount;
    }
    vm_variable_set(variable, static_cast<s16>(static_cast<u16>(result)));
}

void cmd_random() {
    VmVariable variable = vm_fetch_lvalue();
    u32 n = static_cast<u16>(vm_operand_value(vm_fetch_operand()));
    // An operand of 0 or 1 becomes 2, and -1 reads as 65,535 and becomes 32,768. The stored value
    // is then 0 to n - 1.
    n = std::clamp<u32>(n, 2, 32768);
    vm_variable_set(variable, static_cast<s16>(static_cast<u32>(plat_random15()) % n));
}
