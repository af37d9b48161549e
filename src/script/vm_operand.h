// The operand reader: tokens at the program counter, variables of both banks,
// and the expression evaluator behind them.
#pragma once

#include "app/app_system_file.h"
#include "plat_types.h"
#include "script/vm_interp.h"

constexpr int kExpressionBufferBytes = 1024;  // 256 tokens

// Reads the operand at GameState.pc and advances past it. The packed result:
//  expression: 0xAD | value << 16 (value signed 16-bit);
//  text (0xA8/0xAA): kind | end_step << 8 | length << 16, pc left at the text's first byte,
//    end_step 6 after a NUL step and 4 after an end token;
//  anything else: the 4 token bytes as a little-endian word.
u32 vm_fetch_operand();
// The signed value in bits 16 to 31 of a packed operand.
inline s16 vm_operand_value(u32 packed) { return static_cast<s16>(packed >> 16); }
inline u8 vm_operand_kind(u32 packed) { return static_cast<u8>(packed); }
// The byte offset carried by a label operand (24 bits).
inline u32 vm_operand_label(u32 packed) { return packed >> 8; }
// Moves GameState.pc past the run of a text operand that vm_fetch_operand returned.
void vm_pass_text_operand(u32 packed);

// An assignable variable: the bank (TOKEN_GAME_VAR or TOKEN_SYSTEM_VAR) and its index.
struct VmVariable {
    u8 bank;
    u16 index;
};
// Reads the variable token at GameState.pc (index unsigned) and advances by 4.
// Anything but a variable, or an index outside its bank, stops the script.
VmVariable vm_fetch_lvalue();
s16 vm_variable_get(VmVariable variable);
void vm_variable_set(VmVariable variable, s16 value);

// Value of an operand token: the immediate, or the variable (index signed).
// Anything else stops the script.
s16 vm_token_value(const u8* token);
int vm_is_operand_token(u8 kind);
// Stops the script: an operand position holds no immediate and no variable.
[[noreturn]] void vm_fail_not_a_value();
inline bool vm_is_expression_kind(u8 kind) { return kind >= TOKEN_IMMEDIATE && kind <= TOKEN_OPERATOR_LAST; }

// Optional operands: true when the token at GameState.pc announces one.
bool vm_value_follows();
bool vm_selector_follows();
bool vm_label_follows();

// Bytes the expression at position spans in a script of size bytes: its tokens
// up to the first that cannot go on with it (0 when none starts there).
u32 vm_expression_span(const u8* code, u32 size, u32 position);
// Evaluates the expression that starts at position and advances GameState.pc past it.
s16 vm_eval_expression_at_pc(u32 position);
// One reduction step over a work buffer of length bytes; returns the new length.
int vm_reduce_expression(u8* buffer, int length);

// Operator tokens.
enum : u8 {
    TOKEN_OPEN_PAREN = 0xB0,
    TOKEN_CLOSE_PAREN = 0xB1,
    TOKEN_PLUS = 0xB2,
    TOKEN_MINUS = 0xB3,
    TOKEN_TIMES = 0xB4,
    TOKEN_DIVIDE = 0xB5,
    TOKEN_AND = 0xB6,
    TOKEN_OR = 0xB7,
    TOKEN_AT_LEAST = 0xB8,
    TOKEN_GREATER = 0xB9,
    TOKEN_AT_MOST = 0xBA,
    TOKEN_LESS = 0xBB,
    TOKEN_EQUAL = 0xBC,
    TOKEN_NOT_EQUAL = 0xBD,
};

// Finders over a work buffer: the byte position of the token, or -1.
// Those for a class of operators also report which operator they found.
int vm_find_open_paren(const u8* buffer, int length);
int vm_find_close_paren(const u8* buffer, int from, int length);
int vm_find_muldiv(const u8* buffer, int from, int to, u8* which);
int vm_find_addsub(const u8* buffer, int from, int to, u8* which);
int vm_find_relational(const u8* buffer, int from, int to, u8* which);
int vm_find_equality(const u8* buffer, int from, int to, u8* which);
int vm_find_and(const u8* buffer, int from, int to);
int vm_find_or(const u8* buffer, int from, int to);
