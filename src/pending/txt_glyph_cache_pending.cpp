// Stand-in for the glyph textures: none are created until textures exist.
#include "gfx/txt_glyph_cache.h"

void txt_create_glyph_textures() {}
