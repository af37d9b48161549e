// Speaker names: the speaker table picks the line's voice; the name box shows
// the name (or only the words written in full-width parentheses).
#include "content/arc_content_table.h"
#include "gfx/txt_layout.h"
#include "script/vm_game_state.h"
#include "script/vm_interp.h"
#include "script/vm_message.h"
#include "ui/ui_history.h"

namespace {

constexpr int kSpeakerRows = 32;
constexpr int kSpeakerRowBytes = 64;
constexpr u8 kParenLead = 0x81, kOpenParenTrail = 0x69, kCloseParenTrail = 0x6A;  // "（" and "）"

bool is_pair(const char* text, int length, int at, u8 trail) {
    return at + 1 < length && static_cast<u8>(text[at]) == kParenLead && static_cast<u8>(text[at + 1]) == trail;
}

// The written name matches a row when it equals the row's start up to its own
// end, an end token or its "（".
bool name_matches_row(const char* name, int length, const u8* row) {
    for (int j = 0; j + 1 < kSpeakerRowBytes; j += 2) {
        u8 first = j < length ? static_cast<u8>(name[j]) : 0;
        if (first == 0 || first == TOKEN_NAME_END || is_pair(name, length, j, kOpenParenTrail)) return true;
        u8 second = j + 1 < length ? static_cast<u8>(name[j + 1]) : 0;
        if (row[j] != first || row[j + 1] != second) return false;
    }
    return false;
}

struct TextSpan {
    const char* text;
    int length;
};

// speaker（shown）: the text inside the first complete pair of full-width
// parentheses that opens at byte 2 or later; else the whole name.
TextSpan display_name(const char* name, int length) {
    for (int open = 2; open + 1 < length; ++open) {
        if (!is_pair(name, length, open, kOpenParenTrail)) continue;
        for (int close = open + 2; close + 1 < length; ++close)
            if (is_pair(name, length, close, kCloseParenTrail)) return {name + open + 2, close - open - 2};
    }
    return {name, length};
}

}  // namespace

void vm_match_speaker(const char* name, int length) {
    const u8* table = arc_speaker_table();
    // Only rows with a voice counter of their own can match.
    for (int r = 0; r < kSpeakerRows && r < kVoiceCounterRows; ++r) {
        const u8* row = table + r * kSpeakerRowBytes;
        if (row[0] == 0) break;
        if (name_matches_row(name, length, row)) {
            g_game_state.voice_no = g_game_state.voice_counter[r];
            g_game_state.voice_counter[r] = static_cast<u16>(g_game_state.voice_counter[r] + 1);
            return;
        }
    }
    g_game_state.voice_no = g_game_state.pending_voice;
    g_game_state.pending_voice = 0;
}

void vm_show_name() {
    int length = 0;
    const char* name = vm_scan_text_run(TOKEN_NAME_END, TOKEN_NAME_END, &length);
    vm_match_speaker(name, length);
    if (g_game_state.message_done == 1) vm_clear_message_page();
    TextSpan shown = display_name(name, length);
    vm_build_name_box(length);
    g_page_name_place = vm_name_script_text(TEXT_NAME, "the name", shown.text);
    txt_layout_message(shown.text, shown.length, 28, 296, 546, kTextWhite, 0);
    vm_store_text(g_game_state.name_text, sizeof g_game_state.name_text, shown.text, shown.length);
    ui_add_line_history(shown.text, shown.length, 0, 1, g_page_name_place);
    g_game_state.name_shown = 1;
}
