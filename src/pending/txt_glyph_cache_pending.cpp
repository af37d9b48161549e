// Stand-in for the glyph cache: ready at once, no textures.
#include "gfx/txt_glyph_cache.h"

std::atomic<int> g_font_ready{0};

void txt_font_cache_thread() { g_font_ready.store(1, std::memory_order_release); }
void txt_create_glyph_textures() {}
