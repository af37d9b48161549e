// Expressions: their extent in the script and their reduction in a work buffer.
#include <cstring>

#include "plat_log.h"
#include "script/vm_game_state.h"
#include "script/vm_operand.h"

namespace {

// Each token is four bytes with its kind in byte 0; every scan below steps by this size from a
// token-aligned start.
constexpr int kToken = 4;

// Rewrites a token in place as an immediate: the kind, a zero byte, then the value low byte first,
// so -2 stores 0xFE then 0xFF.
void write_immediate(u8* token, s16 value) {
    u16 bits = static_cast<u16>(value);
    token[0] = TOKEN_IMMEDIATE;
    token[1] = 0;
    token[2] = static_cast<u8>(bits);
    token[3] = static_cast<u8>(bits >> 8);
}

// Removes count bytes at position from a buffer of length bytes; returns the new length.
int remove_bytes(u8* buffer, int length, int position, int count) {
    std::memmove(buffer + position, buffer + position + count, static_cast<size_t>(length - position - count));
    return length - count;
}

// Returns the offset of the first token in [from, to) whose kind lies in first..last inclusive,
// storing that kind in which when given, or -1. The finders pass ranges such as
// TOKEN_TIMES..TOKEN_DIVIDE, so each operator group relies on consecutive kind codes.
int find_kind(const u8* buffer, int from, int to, u8 first, u8 last, u8* which) {
    for (int at = from; at < to; at += kToken) {
        if (buffer[at] >= first && buffer[at] <= last) {
            if (which != nullptr) *which = buffer[at];
            return at;
        }
    }
    return -1;
}

// Keeps the low 16 bits as signed, wrapping: 70000 becomes 4464 and 40000 becomes -25536.
s16 low16(s32 value) { return static_cast<s16>(static_cast<u16>(static_cast<u32>(value))); }

s16 divide(s32 left, s32 right) {
    if (right == 0) {
        plat_printf("script %u: division by zero gives 0\n", g_game_state.script_no);
        return 0;
    }
    return low16(left / right);
}

// Applies one operator to the tokens around it. The right operand of && and ||
// is read only when the left one does not already decide the result.
s16 apply_operator(u8 op, const u8* left_token, const u8* right_token) {
    s32 left = vm_token_value(left_token);
    switch (op) {
        case TOKEN_AND: return left != 0 && vm_token_value(right_token) != 0 ? 1 : 0;
        case TOKEN_OR: return left != 0 || vm_token_value(right_token) != 0 ? 1 : 0;
        default: break;
    }
    // Arithmetic runs in 32 bits and is then cut by low16, so 300 * 300 = 90000 yields 24464;
    // comparisons yield 0 or 1.
    s32 right = vm_token_value(right_token);
    switch (op) {
        case TOKEN_TIMES: return low16(left * right);
        case TOKEN_DIVIDE: return divide(left, right);
        case TOKEN_PLUS: return low16(left + right);
        case TOKEN_MINUS: return low16(left - right);
        case TOKEN_AT_LEAST: return left >= right ? 1 : 0;
        case TOKEN_GREATER: return left > right ? 1 : 0;
        case TOKEN_AT_MOST: return left <= right ? 1 : 0;
        case TOKEN_LESS: return left < right ? 1 : 0;
        case TOKEN_EQUAL: return left == right ? 1 : 0;
        default: return left != right ? 1 : 0;  // TOKEN_NOT_EQUAL
    }
}

using Finder = int (*)(const u8*, int, int, u8*);

int find_and_op(const u8* buffer, int from, int to, u8* which) {
    *which = TOKEN_AND;
    return vm_find_and(buffer, from, to);
}
int find_or_op(const u8* buffer, int from, int to, u8* which) {
    *which = TOKEN_OR;
    return vm_find_or(buffer, from, to);
}

// The pass order is the precedence: every * and / is folded before any + or -, and so on down to
// ||. Each pass folds its leftmost operator first, so 8 - 3 - 2 gives 3.
constexpr Finder kPasses[] = {vm_find_muldiv, vm_find_addsub, vm_find_relational,
                              vm_find_equality, find_and_op, find_or_op};

// Runs the operator passes over bytes [from, *to) of a buffer of length bytes;
// *to follows the shrinking region. Returns the new length.
int run_operator_passes(u8* buffer, int length, int from, int* to) {
    for (Finder find : kPasses) {
        u8 op = 0;
        // The search restarts at from after each fold because the buffer has shifted; the pass
        // ends when none of its operators remain.
        for (int at = find(buffer, from, *to, &op); at >= 0; at = find(buffer, from, *to, &op)) {
            // An operator at the edge of its group has a parenthesis or nothing for an operand.
            if (at - kToken < from || at + 2 * kToken > *to) vm_fail_not_a_value();
            s16 value = apply_operator(op, buffer + at - kToken, buffer + at + kToken);
            // The left operand's token takes the result and the operator and right operand, 8
            // bytes, are removed: [2][+][3] becomes [5].
            write_immediate(buffer + at - kToken, value);
            length = remove_bytes(buffer, length, at, 2 * kToken);
            *to -= 2 * kToken;
        }
    }
    return length;
}

}  // namespace

// Searches backward, so the opening parenthesis found has none after it and its group is
// innermost; -1 when there is none, including on an empty buffer.
int vm_find_open_paren(const u8* buffer, int length) {
    for (int at = length - kToken; at >= 0; at -= kToken)
        if (buffer[at] == TOKEN_OPEN_PAREN) return at;
    return -1;
}

int vm_find_close_paren(const u8* buffer, int from, int length) {
    return find_kind(buffer, from, length, TOKEN_CLOSE_PAREN, TOKEN_CLOSE_PAREN, nullptr);
}

int vm_find_muldiv(const u8* buffer, int from, int to, u8* which) {
    return find_kind(buffer, from, to, TOKEN_TIMES, TOKEN_DIVIDE, which);
}
int vm_find_addsub(const u8* buffer, int from, int to, u8* which) {
    return find_kind(buffer, from, to, TOKEN_PLUS, TOKEN_MINUS, which);
}
int vm_find_relational(const u8* buffer, int from, int to, u8* which) {
    return find_kind(buffer, from, to, TOKEN_AT_LEAST, TOKEN_LESS, which);
}
int vm_find_equality(const u8* buffer, int from, int to, u8* which) {
    return find_kind(buffer, from, to, TOKEN_EQUAL, TOKEN_NOT_EQUAL, which);
}
int vm_find_and(const u8* buffer, int from, int to) { return find_kind(buffer, from, to, TOKEN_AND, TOKEN_AND, nullptr); }
int vm_find_or(const u8* buffer, int from, int to) { return find_kind(buffer, from, to, TOKEN_OR, TOKEN_OR, nullptr); }

// Folds one group, then the whole buffer. For (1+2)*3, 28 bytes: the group [4, 16) folds to 3 with
// inner_end 8, the tokens at 8 and 0 are dropped, and 3 * 3 folds to 9.
int vm_reduce_expression(u8* buffer, int length) {
    int open = vm_find_open_paren(buffer, length);
    if (open >= 0) {
        int close = vm_find_close_paren(buffer, open + kToken, length);
        if (close < 0) {
            // The group runs to the end of the expression.
            plat_print("kakko error!\n");
            close = length;
        }
        int inner_end = close;
        length = run_operator_passes(buffer, length, open + kToken, &inner_end);
        if (inner_end == open + kToken)
            vm_fatal_errorf("script %u: empty parentheses in an expression\n", g_game_state.script_no);
        // A group that ran to the end has no closing token left to drop.
        if (inner_end < length) length = remove_bytes(buffer, length, inner_end, kToken);
        // The opening token goes after the closing one: removing it first would shift inner_end by
        // 4 bytes and drop the wrong token.
        length = remove_bytes(buffer, length, open, kToken);
    }
    int end = length;
    return run_operator_passes(buffer, length, 0, &end);
}

// Counts bytes of expression tokens from position, stopping at a non-expression kind, the end of
// the code, or where a new operand begins. The size >= token test keeps size - token from wrapping
// on a script under 4 bytes.
u32 vm_expression_span(const u8* code, u32 size, u32 position) {
    constexpr u32 token = kToken;
    u32 at = position;
    u8 previous = 0;
    for (; size >= token && at <= size - token; at += token) {
        const u8 kind = code[at];
        if (!vm_is_expression_kind(kind)) break;
        // Two values side by side are two operands: the second begins the next one.
        if (at != position && vm_is_operand_token(kind) != 0 &&
            (vm_is_operand_token(previous) != 0 || previous == TOKEN_CLOSE_PAREN))
            break;
        previous = kind;
    }
    return at - position;
}

s16 vm_eval_expression_at_pc(u32 position) {
    vm_require_script_bytes(position, kToken);
    const u32 span = vm_expression_span(g_script_code, g_script_size, position);
    if (span > static_cast<u32>(kExpressionBufferBytes))
        vm_fatal_errorf("script %u: the expression at %u has more than 256 tokens\n", g_game_state.script_no, position);
    u8 buffer[kExpressionBufferBytes];
    int length = static_cast<int>(span);
    // Reduction rewrites and shrinks the tokens, so it works on a copy and the script bytes stay
    // as they are.
    std::memcpy(buffer, g_script_code + position, span);
    g_game_state.pc = position + static_cast<u32>(length);
    // Reduces until one token remains; each call must shrink the buffer, so one that does not
    // stops the script instead of looping forever.
    while (length > kToken) {
        int reduced = vm_reduce_expression(buffer, length);
        if (reduced >= length)
            vm_fatal_errorf("script %u: the expression at %u cannot be reduced\n", g_game_state.script_no, position);
        length = reduced;
    }
    return vm_token_value(buffer);
}
