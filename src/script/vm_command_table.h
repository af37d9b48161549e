// The opcode-indexed table of command handlers.
#pragma once

#include <array>

#include "script/vm_interp.h"

using CommandHandler = void (*)();

struct CommandEntry {
    u8 opcode;
    const char* name;  // handler name without its cmd_ prefix
    CommandHandler handler;
};

extern const std::array<CommandEntry, kOpcodeCount> g_opcode_table;
