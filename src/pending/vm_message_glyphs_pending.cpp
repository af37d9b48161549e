// Stand-in for the message display's glyph range of the message on screen.
#include "script/vm_message.h"

s32 g_message_glyph_first = 0;
s32 g_message_glyph_end = 0;
