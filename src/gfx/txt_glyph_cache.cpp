// Building font.bin: every JIS X 0208 glyph rendered once into 89 pages of 24x24 cells.
#include "gfx/txt_glyph_cache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plat_file.h"
#include "plat_font.h"
#include "plat_log.h"
#include "gfx/gfx_run_state.h"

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

namespace {

// Renders glyph i (0 to 8835) into its page and cell.
void render_glyph_at_index(int i) {
    int row = 0x21 + i / 94, col = 0x21 + i % 94;
    int cell = i % 100;
    txt_render_glyph(i / 100, txt_jis_to_sjis(static_cast<u16>(row * 256 + col)), cell % 10 * kGlyphCell,
                     cell / 10 * kGlyphCell);
}

}  // namespace

bool txt_render_all_glyphs() {
    for (int i = 0; i < kGlyphCount; ++i) render_glyph_at_index(i);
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

// The pages an existing font.bin is compared on with the font that would draw
// it now: punctuation and symbols; full-width digits, letters and the first
// hiragana; the first kanji. A cache drawn from another font (the boxes of a
// font without Japanese, among them), or damaged, differs on them.
constexpr int kProbePages[] = {0, 2, 14};

// Draws one page afresh into the page image, its glyphs in the order of the
// whole build, so that a glyph reaching into a neighbour's cell lands as it does there.
void render_page(int page) {
    const int end = std::min(page * 100 + 100, kGlyphCount);
    for (int i = page * 100; i < end; ++i) render_glyph_at_index(i);
}

bool probe_pages_match(PlatFile* file) {
    std::vector<u8> stored(kGlyphPageBytes);
    for (int page : kProbePages) {
        const u64 offset = static_cast<u64>(page) * kGlyphPageBytes;
        if (!plat_file_seek(file, offset) || !plat_file_read(file, stored.data(), stored.size())) return false;
        u8* drawn = g_build.pages + offset;
        std::memset(drawn, 0, kGlyphPageBytes);
        render_page(page);
        bool same = std::memcmp(stored.data(), drawn, kGlyphPageBytes) == 0;
        std::memset(drawn, 0, kGlyphPageBytes);  // the build starts from empty pages
        if (!same) return false;
    }
    return true;
}

// Whether font.bin is to be built: it is missing, its size is wrong, or its
// probe pages differ from what the font draws now; each rebuild says why. With
// no font to draw from, a whole font.bin is kept as it stands.
bool font_cache_needs_build(bool font_ok) {
    PlatFile* file = plat_file_open(kFontCacheName, PlatOpen::read);
    if (file == nullptr) return true;
    const s64 size = plat_file_size(file);
    bool build = true;
    if (size != kFontCacheBytes) {
        if (font_ok) plat_printf("%s%lld\n", kFontCacheSizeLine, static_cast<long long>(size));
    } else if (!font_ok) {
        build = false;
    } else {
        build = !probe_pages_match(file);
        if (build) plat_print(kFontCacheUnlikeLine);
    }
    plat_file_close(file);
    return build;
}

// One line for a machine without a Japanese font: the face the boxes come
// from, or that there is none at all.
void say_no_japanese_font(bool font_ok) {
    if (font_ok)
        plat_printf("%s%s (%s)%s", kBoxesOnlyFontLine, plat_font_full_name(g_build.font), plat_font_file(g_build.font),
                    kInstallJapaneseFont);
    else
        plat_print(kNoJapaneseFontLine);
}

void build_font_cache(bool font_ok) {
    if (font_ok) {
        if (g_build.font_count > 0)
            plat_printf("%s%s (%s)\n", kFontCacheSourceLine, plat_font_full_name(g_build.font),
                        plat_font_file(g_build.font));
        txt_render_all_glyphs();
    }
    // Only pages drawn from a font are written. Without one they are empty and
    // are kept in memory for this run: written, they would gain nothing, since
    // every start checks font.bin against its font (three pages drawn afresh and
    // compared) and builds it again once a font can draw it.
    bool written = font_ok && txt_write_font_cache(kFontCacheName) == 0;
    if (!written && g_build.pages != nullptr) {
        g_pages_in_memory.assign(g_build.pages, g_build.pages + kFontCacheBytes);
        if (font_ok) plat_print("font.bin could not be written: the glyphs are kept in memory for this run\n");
    }
}

}  // namespace

void txt_font_cache_thread() {
    g_font_ready.store(0, std::memory_order_release);
    g_pages_in_memory.clear();
    // The font that would draw the cache now is opened on every start: an
    // existing font.bin is checked against it.
    txt_prepare_font_list();
    const bool font_ok = g_build.pages != nullptr && txt_open_glyph_font(0, 24, 400) == 0;
    const bool build = font_cache_needs_build(font_ok);
    // A kept cache drawn from a non-Japanese face is boxes too: said on every start.
    if (g_build.font_count == 0 && (font_ok || build)) say_no_japanese_font(font_ok);
    if (build) build_font_cache(font_ok);
    txt_close_glyph_font();
    g_font_ready.store(1, std::memory_order_release);
    g_font_ready.notify_all();
}

void txt_reset_glyph_cache_state() {
    reset_to_first_start(g_build);
    reset_to_first_start(g_pages_in_memory);
}
