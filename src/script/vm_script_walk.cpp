// The script walk: units, command operands by their shapes in the command
// table, and text runs, each read as the interpreter and its handlers read them.
#include "script/vm_script_walk.h"

#include <algorithm>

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

// The ends of a script's text runs for a walk over the whole script. A run is
// scanned from its start as its reader scans it; one that goes on for long is
// ended by a search in lists of the places where runs can end (each even place,
// where a reader that starts on an even byte looks, holding a NUL, a name's end
// token or a message's), made in one pass the first time one is needed, and
// the last such run of each reading is kept: a run ends at the same place from
// every place inside it. One long text with units starting all through it (the
// page's reader ends it at every name end token inside) is then not scanned
// again from each of them to its far end, and a script of short texts is never
// listed.
class TextStops {
public:
    TextStops(const u8* code, u32 size) : code_(code), size_(size) {}

    // As vm_text_run reads the run.
    VmTextRun run(u32 start, u8 end_a, u8 end_b) {
        if (start >= size_ || start % 2 != 0 || !is_end_kind(end_a) || !is_end_kind(end_b))
            return vm_text_run(code_, size_, start, end_a, end_b);
        LongRun& last = last_long_run_[reading_of(end_a, end_b)];
        if (last.from <= start && start <= last.stop) return ending_at(start, last.stop);
        const u32 near_end = size_ - start > kScannedBytes ? start + kScannedBytes : size_;
        const VmTextRun near = vm_text_run(code_, near_end, start, end_a, end_b);
        if (near.end_step != 0 || near_end == size_) return near;
        if (!listed_) list_places();
        u32 stop = first_from(nuls_, start);
        if (end_a == TOKEN_NAME_END || end_b == TOKEN_NAME_END) stop = std::min(stop, first_from(name_ends_, start));
        if (end_a == TOKEN_MESSAGE_END || end_b == TOKEN_MESSAGE_END)
            stop = std::min(stop, first_from(message_ends_, start));
        last = {start, stop};
        return ending_at(start, stop);
    }

private:
    static constexpr u32 kScannedBytes = 128;  // longer than most texts
    static constexpr u32 kNone = ~0u;          // no place: the run does not end

    // A run that holds no place where its reading ends from `from` up to `stop`.
    struct LongRun {
        u32 from = kNone;
        u32 stop = 0;
    };

    static bool is_end_kind(u8 kind) { return kind == TOKEN_NAME_END || kind == TOKEN_MESSAGE_END; }
    // 0 a name's end only, 1 a message's only, 2 either.
    static int reading_of(u8 end_a, u8 end_b) { return end_a != end_b ? 2 : end_a == TOKEN_NAME_END ? 0 : 1; }
    static u32 first_from(const std::vector<u32>& places, u32 start) {
        const auto found = std::lower_bound(places.begin(), places.end(), start);
        return found == places.end() ? kNone : *found;
    }

    VmTextRun ending_at(u32 start, u32 stop) const {
        if (stop == kNone) return {(size_ - start) & ~1u, 0, 0};
        const u8 kind = code_[stop];
        return {stop - start, kind == 0 ? 6u : 4u, kind};
    }

    void list_places() {
        for (u32 at = 0; size_ - at >= 2; at += 2) {
            if (code_[at] == 0) nuls_.push_back(at);
            else if (code_[at] == TOKEN_NAME_END) name_ends_.push_back(at);
            else if (code_[at] == TOKEN_MESSAGE_END) message_ends_.push_back(at);
        }
        listed_ = true;
    }

    const u8* code_;
    u32 size_;
    LongRun last_long_run_[3];
    bool listed_ = false;
    std::vector<u32> nuls_, name_ends_, message_ends_;
};

// The run from `start` as its reader scans it, or by `stops` when given.
VmTextRun read_run(const u8* code, u32 size, u32 start, u8 end_a, u8 end_b, TextStops* stops) {
    return stops != nullptr ? stops->run(start, end_a, end_b) : vm_text_run(code, size, start, end_a, end_b);
}

// Past the run that starts at `start`, 0 when it does not end inside the script.
u32 text_run_end(const u8* code, u32 size, u32 start, u8 end_a, u8 end_b, TextStops* stops, VmTextRun* run) {
    *run = read_run(code, size, start, end_a, end_b, stops);
    const u32 end = start + run->length + run->end_step;
    return run->end_step == 0 || end > size ? 0 : end;
}

// A text operand: its token and its run (ended by either end kind).
u32 text_operand_end(const u8* code, u32 size, u32 at, TextStops* stops) {
    if (!holds_token(size, at) || !is_text(code[at])) return 0;
    VmTextRun run{};
    const u32 end = text_run_end(code, size, at + kToken, TOKEN_NAME_END, TOKEN_MESSAGE_END, stops, &run);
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
u32 operands_end(const u8* code, u32 size, u32 at, const char* shape, TextStops* stops) {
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
            case 't': at = text_operand_end(code, size, at, stops); break;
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
u32 text_unit_end(const u8* code, u32 size, u32 at, u8 own_end, VmTextReader reader, TextStops* stops) {
    VmTextRun run{};
    if (reader == VmTextReader::window) return text_run_end(code, size, at + kToken, own_end, own_end, stops, &run);
    return text_run_end(code, size, at + kToken, TOKEN_NAME_END, TOKEN_MESSAGE_END, stops, &run);
}

// vm_unit_end_read_by, its text runs ended by `stops` when given.
u32 unit_end(const u8* code, u32 size, u32 at, VmTextReader reader, TextStops* stops) {
    if (!holds_token(size, at)) return 0;
    switch (code[at]) {
        case TOKEN_COMMAND: {
            const u8 opcode = code[at + 1];
            return opcode < kOpcodeCount ? operands_end(code, size, at + kToken, g_opcode_table[opcode].operands, stops)
                                         : 0;
        }
        case TOKEN_NAME_TEXT: return text_unit_end(code, size, at, TOKEN_NAME_END, reader, stops);
        case TOKEN_MESSAGE_TEXT: return text_unit_end(code, size, at, TOKEN_MESSAGE_END, reader, stops);
        default: return at + kToken;  // passed over by the interpreter
    }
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
    return unit_end(code, size, at, reader, nullptr);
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
    TextStops stops(code, size);
    std::vector<u32> pending{0};
    while (!pending.empty()) {
        const u32 at = pending.back();
        pending.pop_back();
        if (marks[at / 2] != unseen) continue;
        marks[at / 2] = no_unit;
        for (const VmTextReader reader : {VmTextReader::window, VmTextReader::page}) {
            const u32 end = unit_end(code, size, at, reader, &stops);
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
