// The glyph cache font.bin, built on its own thread, and its textures.
#pragma once

#include <atomic>

// Set (release) by the glyph-cache thread once font.bin is ready; read with acquire.
extern std::atomic<int> g_font_ready;

void txt_font_cache_thread();
void txt_create_glyph_textures();
