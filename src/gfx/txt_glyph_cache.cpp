// Building font.bin: every JIS X 0208 glyph rendered once into 89 pages of 24x24 cells.
#include "gfx/txt_glyph_cache.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "plat_file.h"
#include "plat_font.h"
#include "plat_log.h"

std::atomic<int> g_font_ready{0};

namespace {

// Build state, used only on the glyph-cache thread; reset by txt_close_glyph_font.
struct FontBuild {
    u8* pages = nullptr;                     // kFontCacheBytes, all 89 pages
    s32 font_count = 0;
    u8* font_list = nullptr;                 // font_count slots of kFontSlotBytes
    PlatFont* font = nullptr;
    PlatFontMetrics metrics{};
    int height = 0;
    int weight = 0;
    u8 glyph_buffer[kGlyphBufferBytes];
};
FontBuild g_build;

// Pages kept for the upload when font.bin could not be written; lives for the run.
std::vector<u8> g_pages_in_memory;

struct GlyphFormatStep {
    PlatGlyphFormat format;
    int scale;  // level * scale is the alpha, capped at 255
};
constexpr GlyphFormatStep kGlyphFormats[] = {
    {PlatGlyphFormat::gray8, 4},
    {PlatGlyphFormat::gray4, 16},
    {PlatGlyphFormat::gray2, 64},
    {PlatGlyphFormat::bitmap, 255},
};

void put_page_pixel(u8* page, int x, int y, int alpha) {
    // Writes past the page's edges are dropped: glyphs of another font may be wider than a cell.
    if (x < 0 || y < 0 || x >= kGlyphPageSide || y >= kGlyphPageSide) return;
    u8* p = page + (static_cast<size_t>(y) * kGlyphPageSide + static_cast<size_t>(x)) * 4;
    p[0] = 0xFF;
    p[1] = 0xFF;
    p[2] = 0xFF;
    p[3] = static_cast<u8>(alpha);
}

}  // namespace

u16 txt_jis_to_sjis(u16 jis) {
    int row = jis >> 8, col = jis & 0xFF;
    int s1 = (row + 1) / 2 + (row <= 0x5E ? 0x70 : 0xB0);
    int s2 = (row & 1) != 0 ? col + (col <= 0x5F ? 0x1F : 0x20) : col + 0x7E;
    return static_cast<u16>(s1 << 8 | s2);
}

bool txt_enum_sjis_fonts(int pass, u8* list) {
    if (pass == 1) {
        g_build.font_count = plat_font_enumerate(nullptr, 0);
        return true;
    }
    if (list == nullptr) return false;
    std::vector<char[kPlatFontNameBytes]> names(static_cast<size_t>(g_build.font_count));
    int collected = plat_font_enumerate(names.data(), g_build.font_count);
    if (collected < g_build.font_count) g_build.font_count = collected;  // a font went away between the passes
    for (int i = 0; i < g_build.font_count; ++i)
        std::memcpy(list + static_cast<size_t>(i) * kFontSlotBytes, names[static_cast<size_t>(i)], kPlatFontNameBytes);
    return true;
}

int txt_prepare_font_list() {
    g_build.pages = static_cast<u8*>(std::calloc(1, kFontCacheBytes));
    if (g_build.pages == nullptr) return 1;
    g_build.font_count = 0;
    g_build.font_list = nullptr;
    txt_enum_sjis_fonts(1, nullptr);
    if (g_build.font_count <= 0) {
        g_build.font_count = 0;
        return 2;
    }
    g_build.font_list = static_cast<u8*>(std::calloc(static_cast<size_t>(g_build.font_count), kFontSlotBytes));
    if (g_build.font_list == nullptr) return 3;
    return txt_enum_sjis_fonts(0, g_build.font_list) ? 0 : 4;
}

int txt_open_glyph_font(int font_index, int height, int weight) {
    g_build.height = height;
    g_build.weight = weight;
    const char* face = nullptr;
    if (font_index >= 0 && font_index < g_build.font_count && g_build.font_list != nullptr)
        face = reinterpret_cast<const char*>(g_build.font_list + static_cast<size_t>(font_index) * kFontSlotBytes);
    g_build.font = plat_font_open(face, height, weight);
    if (g_build.font == nullptr) return 3;
    plat_printf("%s%s (%s)\n", kFontCacheSourceLine, plat_font_full_name(g_build.font), plat_font_file(g_build.font));
    plat_font_metrics(g_build.font, &g_build.metrics);
    return 0;
}

int txt_glyph_font_ascent() { return g_build.metrics.ascent; }

u8* txt_font_page_image() { return g_build.pages; }

void txt_render_glyph(int page, u16 sjis_code, int cell_x, int cell_y) {
    if (g_build.pages == nullptr || g_build.font == nullptr || page < 0 || page >= kGlyphPageCount) return;
    std::memset(g_build.glyph_buffer, 0, sizeof g_build.glyph_buffer);
    PlatGlyphMetrics m{};
    const GlyphFormatStep* used = nullptr;
    for (const GlyphFormatStep& step : kGlyphFormats) {
        if (plat_font_glyph(g_build.font, sjis_code, step.format, &m, g_build.glyph_buffer, kGlyphBufferBytes) >= 0) {
            used = &step;
            break;
        }
    }
    if (used == nullptr) return;
    // The black box's top sits origin_y above the baseline, which lies one ascent below the cell top.
    int x = cell_x + m.origin_x;
    int y = cell_y + (g_build.metrics.ascent - m.origin_y);
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    u8* target = g_build.pages + static_cast<size_t>(page) * kGlyphPageBytes;
    const u32 rows = m.black_box_h;
    if (used->format == PlatGlyphFormat::bitmap) {
        const u32 row_bytes = (m.black_box_w + 31) / 32 * 4;
        for (u32 r = 0; r < rows && (r + 1) * row_bytes <= kGlyphBufferBytes; ++r)
            for (u32 px = 0; px < m.black_box_w; ++px) {
                bool set = (g_build.glyph_buffer[r * row_bytes + px / 8] >> (7 - px % 8) & 1) != 0;
                put_page_pixel(target, x + static_cast<int>(px), y + static_cast<int>(r), set ? 255 : 0);
            }
        return;
    }
    const u32 w = (m.black_box_w + 3) / 4 * 4;
    for (u32 r = 0; r < rows && (r + 1) * w <= kGlyphBufferBytes; ++r)
        for (u32 px = 0; px < w; ++px) {
            int alpha = g_build.glyph_buffer[r * w + px] * used->scale;
            put_page_pixel(target, x + static_cast<int>(px), y + static_cast<int>(r), alpha > 255 ? 255 : alpha);
        }
}

bool txt_render_all_glyphs() {
    for (int i = 0; i < kGlyphCount; ++i) {
        int row = 0x21 + i / 94, col = 0x21 + i % 94;
        int cell = i % 100;
        txt_render_glyph(i / 100, txt_jis_to_sjis(static_cast<u16>(row * 256 + col)), cell % 10 * kGlyphCell,
                         cell / 10 * kGlyphCell);
    }
    return true;
}

int txt_write_font_cache(const char* name) {
    if (g_build.pages == nullptr) return 1;
    // Written under a temporary name and renamed, so a broken write never leaves a short font.bin.
    return plat_write_file_atomic(name, g_build.pages, kFontCacheBytes) ? 0 : 2;
}

void txt_close_glyph_font() {
    std::free(g_build.pages);
    std::free(g_build.font_list);
    plat_font_close(g_build.font);
    g_build.pages = nullptr;
    g_build.font_list = nullptr;
    g_build.font = nullptr;
    g_build.font_count = 0;
    g_build.metrics = {};
}

int txt_read_font_cache(u8* buffer) {
    PlatFile* file = plat_file_open(kFontCacheName, PlatOpen::read);
    if (file == nullptr) return 0;
    bool ok = plat_file_size(file) == kFontCacheBytes && plat_file_read(file, buffer, kFontCacheBytes);
    plat_file_close(file);
    return ok ? 1 : 0;
}

const u8* txt_font_pages_in_memory() { return g_pages_in_memory.empty() ? nullptr : g_pages_in_memory.data(); }

namespace {

// Hiragana "あ" (JIS row 0x24, column 0x22): every Japanese font draws it.
constexpr int kProbeGlyph = (0x24 - 0x21) * 94 + (0x22 - 0x21);

// True when the probe glyph's cell holds ink: a cache built without a
// Japanese font, or a damaged one, shows no text and is built again.
bool probe_glyph_drawn(PlatFile* file) {
    const int page = kProbeGlyph / 100, cell = kProbeGlyph % 100;
    const int cell_x = cell % 10 * kGlyphCell, cell_y = cell / 10 * kGlyphCell;
    u8 row[kGlyphCell * 4];
    for (int y = 0; y < kGlyphCell; ++y) {
        const u64 offset = static_cast<u64>(page) * kGlyphPageBytes +
                           (static_cast<u64>(cell_y + y) * kGlyphPageSide + static_cast<u64>(cell_x)) * 4;
        if (!plat_file_seek(file, offset) || !plat_file_read(file, row, sizeof row)) return false;
        for (int x = 0; x < kGlyphCell; ++x)
            if (row[x * 4 + 3] != 0) return true;
    }
    return false;
}

// An existing font.bin is used when it holds exactly the 89 pages and its probe glyph is drawn.
bool font_cache_usable() {
    PlatFile* file = plat_file_open(kFontCacheName, PlatOpen::read);
    if (file == nullptr) return false;
    bool whole = plat_file_size(file) == kFontCacheBytes;
    bool drawn = whole && probe_glyph_drawn(file);
    plat_file_close(file);
    if (whole && !drawn) plat_print(kFontCacheEmptyLine);
    return drawn;
}

}  // namespace

void txt_font_cache_thread() {
    g_font_ready.store(0, std::memory_order_release);
    g_pages_in_memory.clear();
    if (!font_cache_usable()) {
        txt_prepare_font_list();
        if (g_build.font_count == 0) plat_print(kNoJapaneseFontLine);
        bool font_ok = g_build.pages != nullptr && txt_open_glyph_font(0, 24, 400) == 0;
        if (font_ok) txt_render_all_glyphs();
        // Only a good font set-up is written: an empty font.bin would stick for good.
        bool written = font_ok && txt_write_font_cache(kFontCacheName) == 0;
        if (!written && g_build.pages != nullptr) {
            g_pages_in_memory.assign(g_build.pages, g_build.pages + kFontCacheBytes);
            if (font_ok) plat_print("font.bin could not be written: the glyphs are kept in memory for this run\n");
        }
        txt_close_glyph_font();
    }
    g_font_ready.store(1, std::memory_order_release);
    g_font_ready.notify_all();
}
