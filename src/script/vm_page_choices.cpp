// The choices a full-screen page adds itself, counted from its script.
#include "script/vm_page_choices.h"

#include <cstdlib>
#include <limits>

#include "content/arc_loader.h"
#include "script/vm_interp.h"
#include "script/vm_script_walk.h"

namespace {

constexpr u8 kOpcodeChoiceAdd = 3;
constexpr u8 kOpcodeFsBegin = 115;
constexpr u8 kOpcodeFsEnd = 116;
constexpr u8 kOpcodeFsPage = 118;
constexpr u32 kNoSavedPoint = std::numeric_limits<u32>::max();

// Where the game stood when it was saved, as a place in the page's script: its
// own position when it stood there at the page's depth; inside a call the page
// made, where that call returns (what the called script adds is not counted);
// else no place is known and the page runs on to its end.
u32 saved_point_in_page(const GameState& s, u16 page_script, u16 page_depth) {
    if (s.script_no == page_script && s.call_depth == page_depth) return s.pc;
    if (page_depth < kCallStackDepth && s.call_depth > page_depth && s.call_script[page_depth] == page_script)
        return s.call_pc[page_depth];
    return kNoSavedPoint;
}

bool ends_the_page(u8 opcode) { return opcode == kOpcodeFsBegin || opcode == kOpcodeFsEnd || opcode == kOpcodeFsPage; }

int count_choice_adds(const u8* code, u32 size, u32 from, u32 until) {
    int count = 0;
    for (u32 at = from; at < until;) {
        const u32 next = vm_unit_end_read_by(code, size, at, VmTextReader::page);
        if (next <= at) break;
        if (code[at] == TOKEN_COMMAND) {
            if (ends_the_page(code[at + 1])) break;
            if (code[at + 1] == kOpcodeChoiceAdd) ++count;
        }
        at = next;
    }
    return count;
}

}  // namespace

int vm_page_own_choices(const GameState& state, u16 page_script, u16 page_depth) {
    u32 size = 0;
    s32 owned = 0;
    auto* code = static_cast<u8*>(arc_load_resource(RESOURCE_SCRIPT, page_script, &size, &owned, nullptr));
    if (code == nullptr) return 0;
    const int count =
        count_choice_adds(code, size, state.restore_pc, saved_point_in_page(state, page_script, page_depth));
    if (owned != 0) std::free(code);
    return count;
}
