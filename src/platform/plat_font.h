// Outline fonts that cover Japanese and their glyph bitmaps, shaped like the
// font enumeration and glyph-outline calls the glyph cache was designed on.
//
// Sizes follow that model: a font height is the cell height (ascent + descent),
// a glyph bitmap is its black box with rows padded to 4 bytes, and the glyph
// origin is the black box's top-left corner relative to the pen on the baseline
// (y counted upwards).
#pragma once

#include "plat_types.h"

constexpr int kPlatFontNameBytes = 64;  // a full name with its terminating NUL

// Fills names[0 .. count-1] with the full names of the accepted fonts (outline
// fonts covering Japanese, one per family, vertical '@' variants left out) and
// returns how many there are. With names null only counts. The order is
// deterministic: by full name, byte by byte.
int plat_font_enumerate(char (*names)[kPlatFontNameBytes], int max);

struct PlatFont;  // an open font at one size; owned by the caller until plat_font_close

// Opens the font of that full name (null or unknown: the best Japanese match)
// with the cell height in pixels and a weight of 100-900. Null when no font opens.
PlatFont* plat_font_open(const char* full_name, int cell_height, int weight);
void plat_font_close(PlatFont* font);
// The full name and the file of the face an open font renders from.
const char* plat_font_full_name(const PlatFont* font);
const char* plat_font_file(const PlatFont* font);

struct PlatFontMetrics {
    s32 ascent;   // pixels from the cell top to the baseline
    s32 descent;  // pixels below the baseline; ascent + descent = the cell height
    s32 typo_ascent;  // the font's typographic ascender at this size (informative)
};
void plat_font_metrics(const PlatFont* font, PlatFontMetrics* out);

enum class PlatGlyphFormat {
    gray8,   // one byte per pixel, levels 0-64
    gray4,   // one byte per pixel, levels 0-16
    gray2,   // one byte per pixel, levels 0-4
    bitmap,  // one bit per pixel, most significant first, rows padded to 32 bits
};

struct PlatGlyphMetrics {
    u32 black_box_w;  // pixels; 1 for a glyph that draws nothing
    u32 black_box_h;
    s32 origin_x;     // black box left edge from the pen
    s32 origin_y;     // black box top edge above the baseline
    s16 advance_x;
    s16 advance_y;
};

// Renders the glyph of a Shift-JIS (CP932) character code. Returns the bytes of
// the bitmap (0 for a glyph that draws nothing), or -1 when the code has no
// character or the bitmap does not fit buffer_size. Always fills metrics on success.
s32 plat_font_glyph(PlatFont* font, u16 sjis_code, PlatGlyphFormat format, PlatGlyphMetrics* metrics,
                    u8* buffer, u32 buffer_size);
