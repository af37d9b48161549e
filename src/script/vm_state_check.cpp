// The check of a game record before it is resumed.
#include "script/vm_state_check.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "content/arc_loader.h"
#include "gfx/gfx_picture_formats.h"
#include "gfx/gfx_picture_slots.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_layout.h"
#include "gfx/gfx_parts.h"
#include "script/vm_fullscreen.h"
#include "script/vm_interp.h"
#include "script/vm_operand.h"

namespace {

constexpr int kParticleKindMax = 6;
constexpr int kRestoredPictureSlots = 4;  // slots 1-4 are reloaded by the rebuild
constexpr u8 kOpcodeCall = 7;
constexpr u8 kOpcodeChoice = 43;

bool holds_nul(const char* text, size_t capacity) { return std::memchr(text, 0, capacity) != nullptr; }

bool texts_terminated(const GameState& s) {
    if (!holds_nul(s.name_text, sizeof s.name_text) || !holds_nul(s.message_text, sizeof s.message_text) ||
        !holds_nul(s.stored_text, sizeof s.stored_text))
        return false;
    for (const char* text : s.choice_text)
        if (!holds_nul(text, kChoiceTextBytes)) return false;
    return true;
}

bool filters_known(const GameState& s) {
    if (s.colour_filter > kFilterNegative) return false;
    for (int slot = 1; slot <= kRestoredPictureSlots; ++slot)
        if (s.slot_filter[slot] > kFilterNegative) return false;
    return true;
}

bool scene_tail_in_range(const GameState& s) {
    for (const Sprite& sprite : s.scene_sprites)
        if (sprite.picture_slot < 0 || sprite.picture_slot >= kPictureSlotCount || sprite.kind > SPRITE_STRIPS)
            return false;
    return s.particle_kind <= kParticleKindMax;
}

// The end of the text run that starts at pc: past the end token, or past the
// two NULs and the end token; size when the run does not end inside the script.
u32 past_text_run(const u8* code, u32 size, u32 pc) {
    for (; size - pc >= 2; pc += 2) {
        const u8 first = code[pc];
        if (first == 0) return size - pc >= 6 ? pc + 6 : size;
        if (first == TOKEN_NAME_END || first == TOKEN_MESSAGE_END) return size - pc >= 4 ? pc + 4 : size;
    }
    return size;
}

// Tokens that only ever stand inside a command (its operands) or end a text.
bool inside_a_unit(u8 kind) {
    switch (kind) {
        case TOKEN_SELECTOR: case TOKEN_SPEAKER_ROW: case TOKEN_NAME_END: case TOKEN_MESSAGE_END: case TOKEN_LABEL:
            return true;
        default:
            return kind >= TOKEN_IMMEDIATE && kind <= TOKEN_OPERATOR_LAST;
    }
}

// One step of the walk over a script: the token at pc (at least 4 bytes
// there), a name or message token together with its text run.
u32 step_over_token(const u8* code, u32 size, u32 pc) {
    const u8 kind = code[pc];
    pc += 4;
    return kind == TOKEN_NAME_TEXT || kind == TOKEN_MESSAGE_TEXT ? past_text_run(code, size, pc) : pc;
}

bool holds_token(u32 size, u32 at) { return at <= size && size - at >= 4; }

// Whether a unit can begin at `at`: the script read token by token from its
// start reaches `at` exactly, and the token there is not an operand or a text's end.
bool on_unit_boundary(const u8* code, u32 size, u32 at) {
    if (!holds_token(size, at)) return false;
    u32 pc = 0;
    while (pc < at && holds_token(size, pc)) pc = step_over_token(code, size, pc);
    return pc == at && !inside_a_unit(code[at]);
}

bool is_command(const u8* code, u32 at, u8 opcode) { return code[at] == TOKEN_COMMAND && code[at + 1] == opcode; }

// Where a call whose command stands at `at` returns to: right after its first
// operand, a label or the expression of a script number (in the two-operand
// form that is the label token). 0 when the unit is no such call.
u32 call_return_point(const u8* code, u32 size, u32 at) {
    if (!is_command(code, at, kOpcodeCall) || !holds_token(size, at + 4)) return 0;
    const u32 operand = at + 4;
    if (code[operand] == TOKEN_LABEL) return operand + 4;
    const u32 span = vm_expression_span(code, size, operand);
    return span == 0 ? 0 : operand + span;
}

// The positions the calls of a script return to, in ascending order; only
// those with a token to resume at.
std::vector<u32> return_points(const u8* code, u32 size) {
    std::vector<u32> points;
    for (u32 pc = 0; holds_token(size, pc); pc = step_over_token(code, size, pc)) {
        const u32 point = call_return_point(code, size, pc);
        if (point != 0 && holds_token(size, point)) points.push_back(point);
    }
    return points;
}

// A script's byte code as the loader gives it, freed when the check is done.
struct LoadedScript {
    explicit LoadedScript(u16 number)
        : code(static_cast<u8*>(arc_load_resource(RESOURCE_SCRIPT, number, &size, &owned, nullptr))) {}
    ~LoadedScript() {
        if (owned != 0) std::free(code);
    }
    LoadedScript(const LoadedScript&) = delete;
    LoadedScript& operator=(const LoadedScript&) = delete;

    u32 size = 0;
    s32 owned = 0;
    u8* code;
};

// Every entry below call_depth as a return will take it: its script loads and
// its position is one that a call in that script leaves behind. Each script
// is read once for all its entries.
bool call_stack_returns(const GameState& s) {
    for (int i = 0; i < s.call_depth; ++i) {
        const u16 script_no = s.call_script[i];
        bool checked = false;
        for (int j = 0; j < i && !checked; ++j) checked = s.call_script[j] == script_no;
        if (checked) continue;
        const LoadedScript script(script_no);
        if (script.code == nullptr) return false;
        const std::vector<u32> points = return_points(script.code, script.size);
        for (int j = i; j < s.call_depth; ++j)
            if (s.call_script[j] == script_no && !std::binary_search(points.begin(), points.end(), s.call_pc[j]))
                return false;
    }
    return true;
}

// The places a load goes on from in the script it resumes in: the resume
// point must be a whole unit, every choice target of the list a unit the pick
// can jump to, and a choice command resumed at must have choices to offer.
const char* resume_script_failure(const GameState& s) {
    const LoadedScript script(s.script_no);
    if (script.code == nullptr || !on_unit_boundary(script.code, script.size, s.restore_pc)) return "script position";
    for (int i = 0; i < s.choice_count; ++i)
        if (!on_unit_boundary(script.code, script.size, s.choice_target[i])) return "script position";
    if (s.choice_count == 0 && is_command(script.code, s.restore_pc, kOpcodeChoice)) return "choice count";
    return nullptr;
}

const char* first_failure(const GameState& s) {
    if (s.call_depth > kCallStackDepth) return "call depth";
    if (s.choice_count > kChoiceSlots) return "choice count";
    if (s.glyph_count > kGlyphSpriteCount) return "glyph count";
    if (s.parts_count > kPartsMax) return "part count";
    if (s.fs_mode > 1) return "text mode";
    if (!texts_terminated(s)) return "texts";
    if (!filters_known(s)) return "colour filters";
    if (!scene_tail_in_range(s)) return "scene";
    // An open list restored in window mode is drawn from its entries.
    if (s.fs_mode == 0 && s.choice_menu_open != 0 && s.choice_count == 0) return "choice count";
    if (const char* failed = resume_script_failure(s)) return failed;
    if (!call_stack_returns(s)) return "call stack";
    return nullptr;
}

}  // namespace

bool vm_game_state_loadable(const GameState& record, const char** why) {
    // Judged as the restore will run it: a page's own script, call depth and
    // choice count replace the record's.
    GameState resumed;
    std::memcpy(&resumed, &record, sizeof resumed);
    vm_fs_resume_state(resumed);
    const char* failed = first_failure(resumed);
    if (why != nullptr) *why = failed;
    return failed == nullptr;
}
