// The check of a game record before it is resumed.
#include "script/vm_state_check.h"

#include <cstdlib>
#include <cstring>

#include "content/arc_loader.h"
#include "gfx/gfx_picture_formats.h"
#include "gfx/gfx_picture_slots.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_layout.h"
#include "gfx/gfx_parts.h"
#include "script/vm_fullscreen.h"
#include "script/vm_interp.h"

namespace {

constexpr int kParticleKindMax = 6;
constexpr int kRestoredPictureSlots = 4;  // slots 1-4 are reloaded by the rebuild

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

// Whether a unit can begin at `at`: the script read token by token from its
// start (a name or message token with its text run as one step) reaches `at`
// exactly, and the token there is not an operand or a text's end.
bool on_unit_boundary(const u8* code, u32 size, u32 at) {
    u32 pc = 0;
    while (pc < at && size - pc >= 4) {
        const u8 kind = code[pc];
        pc += 4;
        if (kind == TOKEN_NAME_TEXT || kind == TOKEN_MESSAGE_TEXT) pc = past_text_run(code, size, pc);
    }
    return pc == at && !inside_a_unit(code[at]);
}

// The restore point must be a whole unit inside the script a load resumes in
// (the page's own in full-screen mode), and every choice target of an open
// list must lie inside it.
bool positions_inside_script(const GameState& s) {
    u32 size = 0;
    s32 owned = 0;
    void* code = arc_load_resource(RESOURCE_SCRIPT, vm_fs_resume_script(s), &size, &owned, nullptr);
    if (code == nullptr) return false;
    auto inside = [size](u32 at) { return at <= size && size - at >= 4; };
    bool ok = inside(s.restore_pc) && on_unit_boundary(static_cast<const u8*>(code), size, s.restore_pc);
    for (int i = 0; ok && i < s.choice_count; ++i) ok = inside(s.choice_target[i]);
    if (owned != 0) std::free(code);
    return ok;
}

}  // namespace

bool vm_game_state_loadable(const GameState& s, const char** why) {
    const char* failed = nullptr;
    if (s.call_depth > kCallStackDepth) failed = "call depth";
    else if (s.choice_count > kChoiceSlots) failed = "choice count";
    else if (s.choice_menu_open != 0 && s.choice_count == 0) failed = "choice count";  // an open list with nothing to pick
    else if (s.glyph_count > kGlyphSpriteCount) failed = "glyph count";
    else if (s.parts_count > kPartsMax) failed = "part count";
    else if (s.fs_mode > 1) failed = "text mode";
    else if (!texts_terminated(s)) failed = "texts";
    else if (!filters_known(s)) failed = "colour filters";
    else if (!scene_tail_in_range(s)) failed = "scene";
    else if (!positions_inside_script(s)) failed = "script position";
    if (why != nullptr) *why = failed;
    return failed == nullptr;
}
