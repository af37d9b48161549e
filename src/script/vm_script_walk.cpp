// The script walk: units, command operands by their shapes in the command
// table, and text runs, each read as the interpreter and its handlers read them.
#include "script/vm_script_walk.h"

#include "script/vm_command_table.h"
#include "script/vm_interp.h"
#include "script/vm_operand.h"

namespace {

constexpr u32 kToken = 4;
constexpr u32 kLongestTextOperand = 0xFFFF;  // the operand reader's packed length

bool holds_token(u32 size, u32 at) { return at <= size && size - at >= kToken; }

// The kind byte an optional operand is recognised by; 0 past the script.
u8 kind_at(const u8* code, u32 size, u32 at) { return at < size ? code[at] : 0; }

u32 token_end(u32 size, u32 at) { return holds_token(size, at) ? at + kToken : 0; }

bool is_variable(u8 kind) { return kind == TOKEN_GAME_VAR || kind == TOKEN_SYSTEM_VAR; }
bool is_text(u8 kind) { return kind == TOKEN_NAME_TEXT || kind == TOKEN_MESSAGE_TEXT; }

// Past the run that starts at `start`, 0 when it does not end inside the script.
u32 text_run_end(const u8* code, u32 size, u32 start, u8 end_a, u8 end_b, VmTextRun* run) {
    *run = vm_text_run(code, size, start, end_a, end_b);
    const u32 end = start + run->length + run->end_step;
    return run->end_step == 0 || end > size ? 0 : end;
}

// A text operand: its token and its run (ended by either end kind).
u32 text_operand_end(const u8* code, u32 size, u32 at) {
    if (!holds_token(size, at) || !is_text(code[at])) return 0;
    VmTextRun run{};
    const u32 end = text_run_end(code, size, at + kToken, TOKEN_NAME_END, TOKEN_MESSAGE_END, &run);
    return run.length > kLongestTextOperand ? 0 : end;
}

// A call or jump target: a label, or a script number and an optional label.
u32 target_end(const u8* code, u32 size, u32 at) {
    if (kind_at(code, size, at) == TOKEN_LABEL) return token_end(size, at);
    const u32 end = vm_operand_end(code, size, at);
    return end != 0 && kind_at(code, size, end) == TOKEN_LABEL ? token_end(size, end) : end;
}

// A voice: a speaker row and the voice number, or the number alone.
u32 voice_end(const u8* code, u32 size, u32 at) {
    if (kind_at(code, size, at) != TOKEN_SPEAKER_ROW) return vm_operand_end(code, size, at);
    const u32 row_end = token_end(size, at);
    return row_end == 0 ? 0 : vm_operand_end(code, size, row_end);
}

// Where the operands of `shape` (CommandEntry::operands) that start at `at` end.
u32 operands_end(const u8* code, u32 size, u32 at, const char* shape) {
    bool optional_read = true;  // whether the optional operand before was there
    for (const char* letter = shape; *letter != 0; ++letter) {
        if (*letter == '+') {
            ++letter;
            if (*letter == 0) return 0;
            if (!optional_read) continue;
        }
        switch (*letter) {
            case 'v': at = vm_operand_end(code, size, at); break;
            case 'x': at = is_variable(kind_at(code, size, at)) ? token_end(size, at) : 0; break;
            case 't': at = text_operand_end(code, size, at); break;
            case 'o':
                optional_read = vm_is_expression_kind(kind_at(code, size, at));
                if (optional_read) at = vm_operand_end(code, size, at);
                break;
            case 's':
            case 'l':
                optional_read = kind_at(code, size, at) == (*letter == 's' ? TOKEN_SELECTOR : TOKEN_LABEL);
                if (optional_read) at = token_end(size, at);
                break;
            case 'c': at = target_end(code, size, at); break;
            case 'r': at = voice_end(code, size, at); break;
            default: return 0;
        }
        if (at == 0) return 0;
    }
    return at;
}

// A name or message unit: the window ends its run at its own end kind only,
// the page at either.
u32 text_unit_end(const u8* code, u32 size, u32 at, u8 own_end, VmTextReader reader) {
    VmTextRun run{};
    if (reader == VmTextReader::window) return text_run_end(code, size, at + kToken, own_end, own_end, &run);
    return text_run_end(code, size, at + kToken, TOKEN_NAME_END, TOKEN_MESSAGE_END, &run);
}

}  // namespace

VmTextRun vm_text_run(const u8* code, u32 size, u32 start, u8 end_a, u8 end_b) {
    for (u32 at = start; at <= size && size - at >= 2; at += 2) {
        const u8 first = code[at];
        if (first == 0) return {at - start, 6, 0};
        if (first == end_a || first == end_b) return {at - start, 4, first};
    }
    return {start <= size ? (size - start) & ~1u : 0, 0, 0};
}

u32 vm_operand_end(const u8* code, u32 size, u32 at) {
    if (!holds_token(size, at)) return 0;
    if (!vm_is_expression_kind(code[at])) return at + kToken;
    const u32 span = vm_expression_span(code, size, at);
    return span > static_cast<u32>(kExpressionBufferBytes) ? 0 : at + span;
}

u32 vm_unit_end_read_by(const u8* code, u32 size, u32 at, VmTextReader reader) {
    if (!holds_token(size, at)) return 0;
    switch (code[at]) {
        case TOKEN_COMMAND: {
            const u8 opcode = code[at + 1];
            return opcode < kOpcodeCount ? operands_end(code, size, at + kToken, g_opcode_table[opcode].operands) : 0;
        }
        case TOKEN_NAME_TEXT: return text_unit_end(code, size, at, TOKEN_NAME_END, reader);
        case TOKEN_MESSAGE_TEXT: return text_unit_end(code, size, at, TOKEN_MESSAGE_END, reader);
        default: return at + kToken;  // passed over by the interpreter
    }
}

u32 vm_unit_end(const u8* code, u32 size, u32 at) {
    const u32 end = vm_unit_end_read_by(code, size, at, VmTextReader::window);
    return end == vm_unit_end_read_by(code, size, at, VmTextReader::page) ? end : 0;
}

std::vector<u32> vm_unit_starts(const u8* code, u32 size) {
    // Units and text runs come in even steps, so every place the walk reaches
    // lies on an even byte: one mark for each bounds the walk by the script.
    enum Mark : u8 { unseen, no_unit, unit };
    std::vector<Mark> marks(size / 2 + 1, unseen);
    std::vector<u32> pending{0};
    while (!pending.empty()) {
        const u32 at = pending.back();
        pending.pop_back();
        if (marks[at / 2] != unseen) continue;
        marks[at / 2] = no_unit;
        for (const VmTextReader reader : {VmTextReader::window, VmTextReader::page}) {
            const u32 end = vm_unit_end_read_by(code, size, at, reader);
            if (end == 0) continue;
            marks[at / 2] = unit;
            if (end < size) pending.push_back(end);
        }
    }
    std::vector<u32> starts;
    for (u32 at = 0; at < size; at += 2)
        if (marks[at / 2] == unit) starts.push_back(at);
    return starts;
}
