// The assembler's command list as a modder reads it: every command of the
// opcode table with its operands named and what it does.
#pragma once

#include <string>

// What the operands of a command stand for, one word per operand letter of its
// table entry ('+' aside; a call target and a voice have fixed forms and take
// none), and what the command does. Null for a name the list does not know.
struct CommandHelp {
    const char* name;
    const char* operand_words;  // space-separated
    const char* effect;
};
const CommandHelp* vt_command_help(const char* name);

// One command's operands as they are written, from its table entry's shape
// ("vs+o" with words PICTURE TRANSITION MS: "PICTURE [, sel TRANSITION [, MS]]").
std::string vt_command_operands(const char* shape, const char* operand_words);

// The whole list vt_asm --commands prints: a legend, then one line per command
// in opcode order, then the codes that do nothing.
std::string vt_command_list();
