// Message text layout into glyph sprites, and the per-frame glyph drawer.
#pragma once

#include "plat_types.h"

constexpr int kGlyphFirstSprite = 64;   // glyph n is sprite 64 + n
constexpr int kGlyphSpriteCount = 320;  // sprites 64 to 383
constexpr int kTextCellPitch = 26;      // pixels between glyph cells on a line
constexpr int kTextMaxLineCells = 21;
constexpr int kScreenWidth = 640;

// Text colours of the "c" codes (ARGB).
constexpr u32 kTextWhite = 0xFFFFFFFF;
constexpr u32 kTextYellow = 0xFFFFFF00;
constexpr u32 kTextRed = 0xFFFF0000;
constexpr u32 kTextGreen = 0xFF00FF00;
constexpr u32 kTextBlue = 0xFF0000FF;
// The base colour of read messages and taken choices (cyan); the other base colour is white.
constexpr u32 kTextReadColour = 0xFF00FFFF;

// Per frame: cleared by the renderer before the glyph drawer, set while any glyph still waits.
extern s32 g_text_appearing;
// Per screen: nonzero while the backlog is open (line pitch 26 instead of 30).
extern s32 g_compact_lines;
// Per full-screen page: the pen after the last full-screen glyph, and the height used so far.
extern s32 g_fs_pen_x;
extern s32 g_fs_pen_y;
extern s32 g_fs_text_y;

// Shift-JIS code to JIS X 0208 (row * 256 + column, both from 0x21).
u16 txt_sjis_to_jis(u16 sjis);
// True when a two-byte Shift-JIS code lies on the JIS X 0208 grid (lead 0x81-0x9F or
// 0xE0-0xEF, trail 0x40-0x7E or 0x80-0xFC), so that it has a glyph.
bool txt_is_grid_code(u16 sjis);
// The glyph index (0-8835) of a code on the grid.
int txt_glyph_index(u16 sjis);

int txt_is_no_line_start(u16 code);
int txt_is_no_line_end(u16 code);
int txt_is_indent_bracket(u16 code);

// Fills glyph sprite 64 + n (n 0-319) with the glyph of code at (x, y).
void txt_put_glyph(u16 code, int x, int y, u32 colour, int delay, int n);
void txt_hide_glyphs(int first, int end);
// Gives the glyphs first to end - 1 that stand in a base colour (white or the read
// colour) the base colour given; glyphs of a coloured word keep their colour.
void txt_recolour_base_glyphs(int first, int end, u32 colour);
int txt_count_line_chars(const char* text, int length, int width, int indent);
void txt_layout_message(const char* text, int length, int x, int y, int width, u32 colour, int delay_step);
void txt_layout_fullscreen_text(const char* text, int length, int x, int y, int width, u32 colour, int delay_step);
// Draws the glyph sprites 383 down to 64 (per frame, inside the frame render).
void gfx_draw_glyph_sprites();
