// Stand-in for the name and message display: steps over the text run.
#include "script/vm_game_state.h"
#include "script/vm_interp.h"
#include "script/vm_message.h"

u8 g_skip_mode = 0;
u8 g_auto_mode = 0;
s32 g_message_glyph_first = 0;
s32 g_message_glyph_end = 0;

namespace {
// Moves GameState.pc past a text run ending in end_kind.
void skip_text_run(u8 end_kind) {
    u32 pc = g_game_state.pc;
    for (;;) {
        vm_require_script_bytes(pc, 2);
        u8 first = g_script_code[pc];
        if (first == 0) { pc += 6; break; }
        if (first == end_kind) { pc += 4; break; }
        pc += 2;
    }
    g_game_state.pc = pc;
}
}  // namespace

void vm_match_speaker(const char*, int) {}
void vm_show_name() { skip_text_run(TOKEN_NAME_END); }
void vm_show_message() { skip_text_run(TOKEN_MESSAGE_END); }
