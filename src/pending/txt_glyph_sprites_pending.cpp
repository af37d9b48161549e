// Stand-in for the glyph drawer: no glyph is drawn and no text waits.
#include "gfx/txt_layout.h"

s32 g_text_appearing = 0;

void gfx_draw_glyph_sprites() {}
