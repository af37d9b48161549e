// Full-screen text: names and messages laid out one below the other on the
// page, and the page's start kept for a load.
#include "script/vm_fullscreen.h"

#include <algorithm>
#include <cstring>

#include "app/app_system_file.h"
#include "gfx/gfx_picture_slots.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_layout.h"
#include "script/vm_game_state.h"
#include "script/vm_interp.h"
#include "script/vm_message.h"
#include "script/vm_page_choices.h"
#include "ui/ui_history.h"

// Per page (and the wait that ends it).
u8 g_fs_page_open = 0;
// Per run: survives from one wait to the next, like the window's skip hold.
u8 g_fs_skip_hold = 0;

namespace {

constexpr int kMessageTextCapacity = sizeof(GameState::message_text) - 1;

void clear_answered_page() {
    vm_clear_page_text();
    gfx_clear_sprite(kFsBackdropSprite);
}

void show_backdrop() {
    gfx_set_sprite(kFsBackdropSprite, 0, 0, 640, 480, 0, 0, 0);
    gfx_make_fill_sprite(kFsBackdropSprite);
    gfx_set_sprite_argb(kFsBackdropSprite, g_system_record.page_alpha, 0, 0, 0);
}

bool message_read() {
    return app_test_seen_bit(g_system_record.message_seen, kMessageSeenBits, g_game_state.message_id);
}

// What a page keeps for a load rides in record bytes that neither a field nor
// a game variable uses (game variables reach every byte from 1482 on, so a
// script could overwrite anything kept there): the page's script in the
// padding at 706 and its call depth in the padding at 703 (0 in the script,
// as in games saved before they were kept: the record's own script and depth
// stand), and its choice count plus one in slot_filter entry 31, which
// belongs to no picture slot. Games saved before the count moved there hold 0
// in entry 31 and the page's count in byte 3599 (game variable 1058's high
// byte), which the program that wrote them restored whenever it was not above
// the list's count; such a game is restored the same way. A 0 there too is
// the byte's own padding as often as a count: the page's own choices are then
// counted from its script, and the choices listed before them are kept (but
// for one taken with each choice-add the page passed over).
constexpr int kPageChoiceEntry = 31;
static_assert(kPageChoiceEntry >= kPictureSlotCount &&
              kPageChoiceEntry < static_cast<int>(sizeof(GameState::slot_filter)));

u16 page_script(const GameState& state) {
    u16 script = 0;
    std::memcpy(&script, state.pad_706, sizeof script);
    return script;
}

// The list's count when the page began, as the record keeps it or as its
// script shows it.
int page_start_choices(const GameState& state) {
    const u8 kept = state.slot_filter[kPageChoiceEntry];
    if (kept != 0) return kept - 1;
    if (state.pad_3599 != 0) return state.pad_3599;
    const bool script_kept = page_script(state) != 0;
    const u16 script = script_kept ? page_script(state) : state.script_no;
    const u16 depth = script_kept ? state.pad_703 : state.call_depth;
    return std::max(0, state.choice_count - vm_page_own_choices(state, script, depth));
}

}  // namespace

void vm_fs_mark_page_start() {
    const u16 script = g_game_state.script_no;
    std::memcpy(g_game_state.pad_706, &script, sizeof script);
    g_game_state.pad_703 = static_cast<u8>(g_game_state.call_depth);
    g_game_state.slot_filter[kPageChoiceEntry] = static_cast<u8>(g_game_state.choice_count + 1);
}

void vm_fs_resume_state(GameState& state) {
    if (state.fs_mode != 1) return;
    // The page is laid out again from its start, and its choice-add commands
    // with it: the list goes back to what it held when the page began.
    const int page_choices = page_start_choices(state);
    if (page_choices <= state.choice_count) state.choice_count = static_cast<u8>(page_choices);
    if (page_script(state) == 0) return;
    state.script_no = page_script(state);
    state.call_depth = state.pad_703;
}

void vm_fs_prepare_restore() { vm_fs_resume_state(g_game_state); }

void vm_show_fullscreen_text(int is_message) {
    int length = 0;
    // The page's reader takes a run ended by either end kind.
    const char* text = vm_scan_text_run(TOKEN_NAME_END, TOKEN_MESSAGE_END, &length);
    // A name picks the line's voice and its message keeps that choice; a message
    // with no name before it picks its own, taking the pending voice. A message
    // matched again after its name would not begin with a speaker's name, so it
    // would take the pending voice (none: the name's match has used or cleared
    // it) in place of the name's, and every named line on a page would be silent.
    if (is_message == 0 || g_game_state.name_shown == 0) vm_match_speaker(text, length);
    if (g_game_state.message_done == 1) clear_answered_page();
    show_backdrop();
    if (is_message == 0) {
        ui_add_line_history("", 0, 0, 1);
        g_game_state.name_shown = 1;
        return;
    }
    const u32 colour = message_read() && g_system_record.mark_read == 1 ? kTextReadColour : kTextWhite;
    if (g_message_glyph_end == 0) vm_copy_text(g_game_state.message_text, text, std::min(length, kMessageTextCapacity));
    const TextPlace place = vm_name_script_text(TEXT_FULLSCREEN, "the full-screen text", text);
    txt_layout_fullscreen_text(text, length, kFsTextX, g_fs_text_y + kFsTextTop, kFsTextWidth, colour,
                               g_system_record.text_delay);
    g_message_glyph_end = g_game_state.glyph_count;
    ui_add_line_history(text, length, g_game_state.voice_no, 0, place);
    g_game_state.name_shown = 0;
}
