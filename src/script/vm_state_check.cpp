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

// The restore point (and every choice target of an open list) must be a whole
// unit inside the record's script.
bool positions_inside_script(const GameState& s) {
    u32 size = 0;
    s32 owned = 0;
    void* code = arc_load_resource(RESOURCE_SCRIPT, s.script_no, &size, &owned, nullptr);
    if (code == nullptr) return false;
    auto inside = [size](u32 at) { return at <= size && size - at >= 4; };
    bool ok = inside(s.restore_pc);
    for (int i = 0; ok && i < s.choice_count; ++i) ok = inside(s.choice_target[i]);
    if (owned != 0) std::free(code);
    return ok;
}

}  // namespace

bool vm_game_state_loadable(const GameState& s, const char** why) {
    const char* failed = nullptr;
    if (s.call_depth > kCallStackDepth) failed = "call depth";
    else if (s.choice_count > kChoiceSlots) failed = "choice count";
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
