// Commands that prepare a line's voice and mouth animation, keep a text and
// hide the window's text.
#include <iterator>

#include "gfx/gfx_sprites.h"
#include "gfx/txt_layout.h"
#include "plat_log.h"
#include "script/vm_commands.h"
#include "script/vm_game_state.h"
#include "script/vm_message.h"
#include "script/vm_operand.h"

namespace {

constexpr int kVoiceCounterWord = 1024;  // game word 1024 + R is the counter of speaker row R (1-31)
constexpr int kHiddenWithText[] = {608, 609, 610, 611, 612, kSpriteButtonBar};

s16 fetch_value() { return vm_operand_value(vm_fetch_operand()); }

}  // namespace

// Fetches a text operand; anything else stops the script (its length would be garbage).
u32 vm_fetch_text_operand(const char* command) {
    u32 packed = vm_fetch_operand();
    u8 kind = vm_operand_kind(packed);
    if (kind != TOKEN_NAME_TEXT && kind != TOKEN_MESSAGE_TEXT)
        vm_fatal_errorf("script %u: %s at %u needs a text operand\n", g_game_state.script_no, command,
                        g_game_state.pc - 4);
    return packed;
}

void cmd_set_voice() {
    u32 first = vm_fetch_operand();
    if (vm_operand_kind(first) != TOKEN_SPEAKER_ROW) {
        g_game_state.pending_voice = static_cast<u16>(vm_operand_value(first));
        return;
    }
    int row = static_cast<u16>(first >> 16);
    s16 voice = fetch_value();
    // Rows past 31 would reach the engine words after the counters.
    if (row < 1 || row > kVoiceCounterRows) {
        plat_printf("script %u: speaker row %d is outside 1-%d\n", g_game_state.script_no, row, kVoiceCounterRows);
        return;
    }
    vm_game_word_set(kVoiceCounterWord + row, voice);
}

void cmd_lipsync() {
    u8 slots = 0;
    for (int slot = 0; slot < 3; ++slot)
        if (fetch_value() == 1) slots = static_cast<u8>(slots | 1 << slot);
    u32 ms = vm_value_follows() ? static_cast<u16>(fetch_value()) : 0;
    g_game_state.lipsync_slots = slots;
    g_game_state.lipsync_frames = static_cast<u16>(ms * 60 / 1000);
}

void cmd_store_text() {
    u32 text = vm_fetch_text_operand("store_text");
    vm_store_text(g_game_state.stored_text, sizeof g_game_state.stored_text,
                  reinterpret_cast<const char*>(g_script_code + g_game_state.pc), static_cast<int>(text >> 16));
    vm_pass_text_operand(text);
}

void cmd_window_hide() {
    txt_hide_glyphs(0, kGlyphSpriteCount);
    vm_set_sprites_active(kHiddenWithText, static_cast<int>(std::size(kHiddenWithText)), 0);
}
