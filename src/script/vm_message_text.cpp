// The text runs of name and message units, and texts stored into the fixed
// fields of the game record (cut on a character boundary).
#include <cstring>

#include "gfx/txt_text_errors.h"
#include "script/vm_game_state.h"
#include "script/vm_interp.h"
#include "script/vm_message.h"
#include "script/vm_script_walk.h"

// Asks vm_text_run for the run's length and its end step, then checks the end marker's bytes (2
// when end_step is 0) before pc moves, so a run that leaves the script stops here. For example, pc
// 100, length 10 and end_step 4 check bytes 110 to 113, return length 10 and leave pc at 114.
const char* vm_scan_text_run(u8 end_a, u8 end_b, int* length) {
    const u32 start = g_game_state.pc;
    const VmTextRun run = vm_text_run(g_script_code, g_script_size, start, end_a, end_b);
    const u32 at = start + run.length;
    vm_require_script_bytes(at, run.end_step == 0 ? 2 : run.end_step);  // stops when the run leaves the script
    *length = static_cast<int>(run.length);
    g_game_state.pc = at + run.end_step;
    return reinterpret_cast<const char*>(g_script_code + start);
}

// A pointer outside the script buffer is still named for diagnostics, but without an offset, and
// gets an unplaced TextPlace.
TextPlace vm_name_script_text(u8 owner, const char* what, const char* text) {
    const auto* at = reinterpret_cast<const u8*>(text);
    if (g_script_code == nullptr || at < g_script_code || at >= g_script_code + g_script_size) {
        txt_name_next_text(TextPlace{}, "script %u, %s", g_game_state.script_no, what);
        return TextPlace{};
    }
    const TextPlace place{owner, g_game_state.script_no, static_cast<u32>(at - g_script_code)};
    txt_name_next_text(place, "script %u, %s at %u", place.script, what, place.at);
    return place;
}

TextPlace vm_restored_text_place(u8 owner) {
    return TextPlace{owner, g_game_state.script_no, g_game_state.message_id};
}

// Steps by characters and stops before passing capacity - 1, which keeps room for the NUL. For
// example, "A", a two-byte character and "B" (length 4) with capacity 4 keep 3 bytes; with
// capacity 3 they keep 1, because the two-byte character would need bytes 1 to 2 and room is 2.
int vm_fit_text(const char* text, int length, int capacity) {
    int room = capacity - 1;
    int at = 0;
    while (at < length) {
        int step = static_cast<u8>(text[at]) >= 0x80 ? 2 : 1;
        if (at + step > length) step = length - at;  // a lone lead byte at the end
        if (at + step > room) break;
        at += step;
    }
    return at;
}

// capacity must be at least 1, since the NUL is written at field[kept].
int vm_store_text(char* field, int capacity, const char* text, int length) {
    int kept = vm_fit_text(text, length, capacity);
    if (kept > 0) std::memcpy(field, text, static_cast<size_t>(kept));
    field[kept] = 0;
    return kept;
}

// A field with no NUL inside its capacity counts as full.
int vm_field_text_length(const char* field, int capacity) {
    const void* end = std::memchr(field, 0, static_cast<size_t>(capacity));
    return end != nullptr ? static_cast<int>(static_cast<const char*>(end) - field) : capacity;
}
