// Speaker names and messages in the message window.
#pragma once

#include "plat_types.h"

extern u8 g_skip_mode;  // nonzero while skip mode runs
extern u8 g_auto_mode;  // nonzero while auto mode runs
// Glyph indexes [first, end) of the current message text, for recolouring it later.
extern s32 g_message_glyph_first;
extern s32 g_message_glyph_end;

// Picks GameState.voice_no for the line from the speaker table (name, length in bytes).
void vm_match_speaker(const char* name, int length);
void vm_show_name();
void vm_show_message();
