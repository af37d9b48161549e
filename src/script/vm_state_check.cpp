// The check of a game record before it is resumed.
#include "script/vm_state_check.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "content/arc_loader.h"
#include "gfx/gfx_picture_formats.h"
#include "gfx/gfx_picture_slots.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_layout.h"
#include "gfx/gfx_parts.h"
#include "script/vm_fullscreen.h"
#include "script/vm_interp.h"
#include "script/vm_script_walk.h"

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

// Tokens that only ever stand inside a command (its operands) or end a text.
bool inside_a_unit(u8 kind) {
    switch (kind) {
        case TOKEN_SELECTOR: case TOKEN_SPEAKER_ROW: case TOKEN_NAME_END: case TOKEN_MESSAGE_END: case TOKEN_LABEL:
            return true;
        default:
            return kind >= TOKEN_IMMEDIATE && kind <= TOKEN_OPERATOR_LAST;
    }
}

bool is_command(const u8* code, u32 at, u8 opcode) { return code[at] == TOKEN_COMMAND && code[at + 1] == opcode; }

// A script's byte code as the loader gives it, freed when the check is done.
struct LoadedScript {
    explicit LoadedScript(u16 number)
        : number(number),
          code(static_cast<u8*>(arc_load_resource(RESOURCE_SCRIPT, number, &size, &owned, nullptr, &failure))) {}
    ~LoadedScript() {
        if (owned != 0) std::free(code);
    }
    LoadedScript(const LoadedScript&) = delete;
    LoadedScript& operator=(const LoadedScript&) = delete;

    u16 number;
    u32 size = 0;
    s32 owned = 0;
    ArcLoadFailure failure = ArcLoadFailure::none;
    u8* code;
};

// Why a record cannot be resumed, in the words of the line that refuses it
// (empty when it can be): a field out of range, or the script it resumes in
// giving nothing (a save made with other content names a script this one lacks).
std::string out_of_range(const char* field) { return std::string(field) + " out of range"; }
std::string script_gives_nothing(const LoadedScript& script) {
    return "script " + std::to_string(script.number) + " " + arc_load_failure_words(script.failure);
}

// A script and the starts of its units as the interpreter reads it.
struct WalkedScript {
    explicit WalkedScript(u16 number) : script(number) {
        if (script.code != nullptr) starts = vm_unit_starts(script.code, script.size);
    }
    bool loaded() const { return script.code != nullptr; }

    // Whether the game can go on from `at`: a unit starts there (a command, not
    // one of its operands; a name or message, not its text) and it is no
    // operand token or text end that the interpreter would pass over.
    bool resumable_at(u32 at) const {
        return std::binary_search(starts.begin(), starts.end(), at) && !inside_a_unit(script.code[at]);
    }

    // The positions the calls of the script return to, in ascending order:
    // right after a call's first operand (in the two-operand form that is the
    // label token), where a token lies to resume at.
    std::vector<u32> return_points() const {
        std::vector<u32> points;
        for (const u32 at : starts) {
            if (!is_command(script.code, at, kOpcodeCall)) continue;
            const u32 point = vm_operand_end(script.code, script.size, at + 4);
            if (point != 0 && script.size - point >= 4) points.push_back(point);
        }
        return points;
    }

    LoadedScript script;
    std::vector<u32> starts;
};

// Every entry below call_depth as a return will take it: its script loads and
// its position is one that a call in that script leaves behind. Each script
// is read once for all its entries.
std::string call_stack_failure(const GameState& s) {
    for (int i = 0; i < s.call_depth; ++i) {
        const u16 script_no = s.call_script[i];
        bool checked = false;
        for (int j = 0; j < i && !checked; ++j) checked = s.call_script[j] == script_no;
        if (checked) continue;
        const WalkedScript script(script_no);
        // An entry is only as sound as the record's call depth says: a script
        // that gives nothing here is a call stack out of range, not a lack of the content.
        if (!script.loaded()) return out_of_range("call stack");
        const std::vector<u32> points = script.return_points();
        for (int j = i; j < s.call_depth; ++j)
            if (s.call_script[j] == script_no && !std::binary_search(points.begin(), points.end(), s.call_pc[j]))
                return out_of_range("call stack");
    }
    return {};
}

// The places a load goes on from in the script it resumes in: the resume
// point must be the start of a unit, every choice target of the list one the
// pick can jump to, and a choice command resumed at must have choices to offer.
std::string resume_script_failure(const GameState& s) {
    const WalkedScript script(s.script_no);
    if (!script.loaded()) return script_gives_nothing(script.script);
    if (!script.resumable_at(s.restore_pc)) return out_of_range("script position");
    for (int i = 0; i < s.choice_count; ++i)
        if (!script.resumable_at(s.choice_target[i])) return out_of_range("script position");
    if (s.choice_count == 0 && is_command(script.script.code, s.restore_pc, kOpcodeChoice))
        return out_of_range("choice count");
    return {};
}

const char* first_field_failure(const GameState& s) {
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
    return nullptr;
}

std::string first_failure(const GameState& s) {
    if (const char* field = first_field_failure(s)) return out_of_range(field);
    std::string resume = resume_script_failure(s);
    if (!resume.empty()) return resume;
    return call_stack_failure(s);
}

}  // namespace

bool vm_game_state_loadable(const GameState& record, std::string* why) {
    // Judged as the restore will run it: a page's own script, call depth and
    // choice count replace the record's.
    GameState resumed;
    std::memcpy(&resumed, &record, sizeof resumed);
    vm_fs_resume_state(resumed);
    std::string failed = first_failure(resumed);
    const bool loadable = failed.empty();
    if (why != nullptr) *why = std::move(failed);
    return loadable;
}
