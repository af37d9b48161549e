// Message text layout into glyph sprites, and the per-frame glyph drawer.
#pragma once

#include <atomic>

#include "plat_types.h"

constexpr int kGlyphFirstSprite = 64;   // glyph n is sprite 64 + n
constexpr int kGlyphSpriteCount = 320;  // sprites 64 to 383
constexpr int kTextCellPitch = 26;      // pixels between glyph cells on a line
constexpr int kTextMaxLineCells = 21;

// Shift-JIS code to JIS X 0208 (row * 256 + column, both from 0x21).
u16 txt_sjis_to_jis(u16 sjis);
// True when a two-byte Shift-JIS code lies on the JIS X 0208 grid (lead 0x81-0x9F or
// 0xE0-0xEF, trail 0x40-0x7E or 0x80-0xFC), so that it has a glyph.
bool txt_is_grid_code(u16 sjis);
// The glyph index (0-8835) of a code on the grid.
int txt_glyph_index(u16 sjis);
