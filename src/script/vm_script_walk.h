// A script read unit by unit as the interpreter and the command handlers read
// it: a command with its operands (their shapes come from the command table),
// a name or message with its text run, and any other token alone, which the
// interpreter passes over. Plain functions over a script's bytes: the record
// check judges resume points and return points by them, and the tools find
// commands with them.
#pragma once

#include <vector>

#include "plat_types.h"

// A text run as its readers scan it from its first byte: in 2-byte steps up
// to a NUL step or an end token of either kind given.
struct VmTextRun {
    u32 length;    // the text's bytes
    u32 end_step;  // 6 after a NUL step, 4 after an end token; 0 when the run does not end inside the script
    u8 end_kind;   // the end token that ended it, 0 after a NUL step
};
VmTextRun vm_text_run(const u8* code, u32 size, u32 start, u8 end_a, u8 end_b);

// Where the operand at `at` ends as vm_fetch_operand reads it: past the whole
// expression that starts there, or past any other single token. 0 when no
// token lies there or the expression does not fit the evaluator.
u32 vm_operand_end(const u8* code, u32 size, u32 at);

// The two readers the interpreter hands a name or message unit to: the
// message window's, which ends a name's run only at a name's end token and a
// message's only at a message's, and the full-screen page's, which ends either
// run at either. Which one reads a unit is known only as the game runs.
enum class VmTextReader : u8 { window, page };

// Where the unit at `at` ends (the next unit's start) when `reader` reads its
// name or message; commands and other tokens read alike in both. 0 when the
// script cannot be read on past it: no token there, an operand its handler
// would stop on (one missing at the script's end, a variable or a text operand
// of another kind), a text that does not end inside the script, an opcode
// without a command.
u32 vm_unit_end_read_by(const u8* code, u32 size, u32 at, VmTextReader reader);

// Where the unit at `at` ends whichever reader reads it; 0 as above, and also
// when the two readers end its text at different bytes.
u32 vm_unit_end(const u8* code, u32 size, u32 at);

// The start of every unit the interpreter can reach by reading on from the
// script's beginning, in ascending order: where the two readers part ways,
// both readings are followed, each up to the script's end or up to a unit that
// cannot be read past (which is left out).
std::vector<u32> vm_unit_starts(const u8* code, u32 size);
