// The opcode-indexed table of command handlers.
#pragma once

#include <array>

#include "script/vm_interp.h"

using CommandHandler = void (*)();

struct CommandEntry {
    u8 opcode;
    const char* name;  // handler name without its cmd_ prefix
    CommandHandler handler;
    // The operands the handler reads, in order, one letter each (the script
    // walk reads commands by it, vm_script_walk.h):
    //   v  a value, as vm_fetch_operand reads it (an expression, or one token)
    //   x  a variable (vm_fetch_lvalue)
    //   t  a text operand with its text run
    //   o  an optional value, s an optional selector, l an optional label:
    //      read when the kind byte at the program counter announces one
    //   +  before an optional: looked for only when the optional before it was read
    //   c  a call or jump target: a label, or a value and an optional label
    //   r  a voice: a speaker row and a value, or a value alone
    const char* operands;
};

extern const std::array<CommandEntry, kOpcodeCount> g_opcode_table;
