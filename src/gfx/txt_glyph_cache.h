// The glyph cache font.bin, built on its own thread, and its textures.
#pragma once

#include <atomic>

#include "plat_types.h"

constexpr int kGlyphCount = 8836;             // the 94 x 94 JIS X 0208 grid
constexpr int kGlyphPageCount = 89;
constexpr int kGlyphPageSide = 256;           // pixels
constexpr int kGlyphCell = 24;                // pixels; 10 x 10 cells per page
constexpr int kGlyphPageBytes = kGlyphPageSide * kGlyphPageSide * 4;
constexpr int kFontCacheBytes = kGlyphPageCount * kGlyphPageBytes;  // 23,330,816
constexpr int kGlyphBufferBytes = 65536;
constexpr int kFontSlotBytes = 256;            // one font-list slot; its first 64 bytes hold the name
constexpr char kFontCacheName[] = "font.bin";

// Lines of the build: the face the glyphs are drawn from (followed by its name
// and file); no Japanese font, with the face the boxes come from (followed by
// its name and file and kInstallJapaneseFont) or with no font at all; and why
// an existing font.bin is built again (said before the face line of the build):
// its size (followed by the size found), or glyphs unlike those the font draws now.
constexpr char kFontCacheSourceLine[] = "font.bin: glyphs drawn from ";
constexpr char kInstallJapaneseFont[] = "; install fonts-ipafont-gothic (or fonts-noto-cjk)\n";
constexpr char kBoxesOnlyFontLine[] = "font.bin: no Japanese font is installed, so the text shows as boxes drawn from ";
constexpr char kNoJapaneseFontLine[] =
    "font.bin: no Japanese font is installed, so no text can be shown; install fonts-ipafont-gothic "
    "(or fonts-noto-cjk)\n";
constexpr char kFontCacheSizeLine[] = "font.bin is built again: it is not 23330816 bytes long but ";
constexpr char kFontCacheUnlikeLine[] = "font.bin is built again: its glyphs are not those the font draws now\n";

struct PlatTexture;

// Per run: the 89 glyph pages as textures, made by txt_create_glyph_textures.
extern PlatTexture* g_glyph_textures[kGlyphPageCount];

// Set (release) by the glyph-cache thread once font.bin is ready; read with acquire.
extern std::atomic<int> g_font_ready;

void txt_font_cache_thread();
void txt_create_glyph_textures();

// JIS X 0208 code (row * 256 + column, both from 0x21) to Shift-JIS.
u16 txt_jis_to_sjis(u16 jis);

// --- the build, on the glyph-cache thread (steps of txt_font_cache_thread) ---
int txt_prepare_font_list();                              // 0, or 1-4 for the step that failed
// Pass 1 counts the accepted fonts; pass 0 copies their names into the list's slots.
bool txt_enum_sjis_fonts(int pass, u8* list);
int txt_open_glyph_font(int font_index, int height, int weight);  // 0, or 1-4
void txt_render_glyph(int page, u16 sjis_code, int cell_x, int cell_y);
bool txt_render_all_glyphs();
int txt_write_font_cache(const char* name);               // 0, 1 not created, 2 write failed
void txt_close_glyph_font();                              // frees the page image too
// The page image of the build in progress (null before txt_prepare_font_list).
u8* txt_font_page_image();
// The font's ascent that glyphs are placed by (valid after txt_open_glyph_font).
int txt_glyph_font_ascent();

// Reads font.bin (exactly kFontCacheBytes) into buffer; 1 on success, else 0.
int txt_read_font_cache(u8* buffer);
// Converts one 256x256 page into a texture of either glyph format; 1 on success.
int txt_upload_glyph_page(PlatTexture* texture, const u8* page);
// Pages kept in memory when font.bin could not be written (empty otherwise).
const u8* txt_font_pages_in_memory();
