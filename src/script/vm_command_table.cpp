// The opcode-indexed command table (until the command set is filled in, every
// opcode but "end" does nothing).
#include "script/vm_command_table.h"

#include <utility>

namespace {
void cmd_placeholder() {}
void cmd_end() { g_return_to_title = 1; }

constexpr CommandEntry make_entry(size_t opcode) {
    if (opcode == 40) return CommandEntry{40, "end", cmd_end};
    return CommandEntry{static_cast<u8>(opcode), "nop", cmd_placeholder};
}

template <size_t... I>
constexpr std::array<CommandEntry, sizeof...(I)> make_table(std::index_sequence<I...>) {
    return {make_entry(I)...};
}
}  // namespace

const std::array<CommandEntry, kOpcodeCount> g_opcode_table = make_table(std::make_index_sequence<kOpcodeCount>{});
