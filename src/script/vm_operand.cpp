// Operand tokens, text operands and the two variable banks.
#include "script/vm_operand.h"

#include "script/vm_game_state.h"
#include "script/vm_script_walk.h"

namespace {

// "直値、変数以外の値です": an operand position holds something that has no value.
constexpr char kNotAValueText[] = "\x92\xbc\x92\x6c\x81\x41\x95\xcf\x90\x94\x88\xc8\x8a\x4f\x82\xcc\x92\x6c\x82\xc5\x82\xb7";
// "代入できるのは変数だけです\n": the target of an assignment is not a variable.
constexpr char kNotAVariableText[] =
    "\x91\xe3\x93\xfc\x82\xc5\x82\xab\x82\xe9\x82\xcc\x82\xcd\x95\xcf\x90\x94\x82\xbe\x82\xaf\x82\xc5\x82\xb7\n";

// Builds the 16-bit word from bytes 2 and 3 of a 4-byte token, low byte first. For example, bytes
// 0x34 and 0x12 give 0x1234.
u16 token_word(const u8* token) { return static_cast<u16>(token[2] | token[3] << 8); }

// Stops the script when index lies outside the bank: the words past the banks
// belong to other records.
void require_in_bank(u8 bank, int index) {
    // The game bank ends at kLastGameVarIndex. Any other bank value is checked against the system
    // bank, whose last index is kSystemVarCount - 1.
    int last = bank == TOKEN_GAME_VAR ? kLastGameVarIndex : kSystemVarCount - 1;
    if (index < 0 || index > last)
        vm_fatal_errorf("script %u: %s variable %d is outside 0-%d\n", g_game_state.script_no,
                        bank == TOKEN_GAME_VAR ? "game" : "system", index, last);
}

// Checks the range first, so an out-of-range index stops the script before either bank is read.
s16 bank_get(u8 bank, int index) {
    require_in_bank(bank, index);
    return bank == TOKEN_GAME_VAR ? vm_game_word_get(index) : g_system_record.system_vars[index];
}

// Gives 0 when no byte is left at pc, so the optional-operand tests below never read past the
// script.
u8 kind_at_pc() {
    u32 pc = g_game_state.pc;
    return vm_script_holds(pc, 1) ? g_script_code[pc] : 0;
}

// Scans a text run from its first byte; returns its length and the step that ended it.
u32 measure_text_run(u32 start, u32* end_step) {
    // The run ends at the first name-end or message-end token. An end_step of 0 means the scan
    // found neither.
    const VmTextRun run = vm_text_run(g_script_code, g_script_size, start, TOKEN_NAME_END, TOKEN_MESSAGE_END);
    if (run.end_step == 0) vm_require_script_bytes(start + run.length, 2);  // stops: the run leaves the script
    // The length must fit in 16 bits, because vm_fetch_operand packs it into bits 16 to 31.
    if (run.length > 0xFFFF) vm_fatal_errorf("script %u: text at %u is longer than 65,535 bytes\n", g_game_state.script_no, start);
    *end_step = run.end_step;
    return run.length;
}

}  // namespace

// Only the kinds from immediate up to system variable count as operand tokens.
int vm_is_operand_token(u8 kind) { return kind >= TOKEN_IMMEDIATE && kind <= TOKEN_SYSTEM_VAR ? 1 : 0; }

// The index is read as signed here, so a word of 0xFFFF becomes -1 and require_in_bank stops the
// script.
s16 vm_token_value(const u8* token) {
    switch (token[0]) {
        case TOKEN_IMMEDIATE:
            return static_cast<s16>(token_word(token));
        case TOKEN_GAME_VAR:
        case TOKEN_SYSTEM_VAR:
            return bank_get(token[0], static_cast<s16>(token_word(token)));
        default:
            vm_fail_not_a_value();
    }
}

void vm_fail_not_a_value() { vm_fatal_error(kNotAValueText); }

u32 vm_fetch_operand() {
    u32 pc = g_game_state.pc;
    vm_require_script_bytes(pc, 4);
    const u8* token = g_script_code + pc;
    u8 kind = token[0];
    // The evaluator moves pc past the whole expression itself. The value is then repacked as an
    // immediate, so -2 comes back as TOKEN_IMMEDIATE | 0xFFFE0000.
    if (vm_is_expression_kind(kind)) {
        s16 value = vm_eval_expression_at_pc(pc);
        return TOKEN_IMMEDIATE | static_cast<u32>(static_cast<u16>(value)) << 16;
    }
    if (kind == TOKEN_NAME_TEXT || kind == TOKEN_MESSAGE_TEXT) {
        u32 end_step = 0;
        u32 length = measure_text_run(pc + 4, &end_step);
        // Here pc stops at the text's first byte and not past the run. The caller reads the text
        // there and then calls vm_pass_text_operand.
        g_game_state.pc = pc + 4;
        return kind | end_step << 8 | length << 16;
    }
    g_game_state.pc = pc + 4;
    return static_cast<u32>(token[0]) | static_cast<u32>(token[1]) << 8 | static_cast<u32>(token[2]) << 16 |
           static_cast<u32>(token[3]) << 24;
}

// Skips both the text and its end step. For example, a length of 10 with an end_step of 4 moves pc
// 14 bytes past the text's first byte.
void vm_pass_text_operand(u32 packed) { g_game_state.pc += (packed >> 16) + ((packed >> 8) & 0xFF); }

VmVariable vm_fetch_lvalue() {
    u32 pc = g_game_state.pc;
    vm_require_script_bytes(pc, 4);
    const u8* token = g_script_code + pc;
    if (token[0] != TOKEN_GAME_VAR && token[0] != TOKEN_SYSTEM_VAR) vm_fatal_error(kNotAVariableText);
    // Unlike vm_token_value, this index stays unsigned, so 0xFFFF is 65535 and fails the range
    // check.
    VmVariable variable{token[0], token_word(token)};
    require_in_bank(variable.bank, variable.index);
    g_game_state.pc = pc + 4;
    return variable;
}

s16 vm_variable_get(VmVariable variable) { return bank_get(variable.bank, variable.index); }

void vm_variable_set(VmVariable variable, s16 value) {
    // The range is checked again because a VmVariable can reach this function without passing
    // through vm_fetch_lvalue.
    require_in_bank(variable.bank, variable.index);
    if (variable.bank == TOKEN_GAME_VAR) vm_game_word_set(variable.index, value);
    else g_system_record.system_vars[variable.index] = value;
}

// These tests only peek at the kind at pc; none of them moves pc.
bool vm_value_follows() { return vm_is_expression_kind(kind_at_pc()); }
bool vm_selector_follows() { return kind_at_pc() == TOKEN_SELECTOR; }
bool vm_label_follows() { return kind_at_pc() == TOKEN_LABEL; }
