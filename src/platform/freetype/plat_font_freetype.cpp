// Japanese outline fonts over fontconfig (the list) and FreeType (the glyphs).
#include "plat_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_OUTLINE_H
#include <fontconfig/fontconfig.h>
#include <iconv.h>

#include "common/font_order.h"
#include "common/iconv_converters.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Fontconfig is not safe for concurrent first use; the list is built under a lock.
// Its release at exit takes the same lock, so it never tears the configuration
// down under a lookup of the glyph-cache thread (a failed start-up may leave
// that thread running while the program ends); lookups after it find nothing.
std::mutex g_fc_mutex;
// Set by the exit handler after FcFini; fontconfig_ready then reports false, so no lookup touches
// the released configuration.
bool g_fc_released = false;  // guarded by g_fc_mutex

// Registered with atexit only when FcInit succeeded.
void release_fontconfig_at_exit() {
    std::lock_guard<std::mutex> guard(g_fc_mutex);
    FcFini();
    g_fc_released = true;
}

// A null name gives an empty string; longer names are cut to kPlatFontNameBytes - 1 bytes so each
// fits a fixed name slot with its terminating zero. plat_font_open cuts a requested name the same
// way, so a long name still matches its face.
std::string truncated_name(const char* name) {
    std::string s = name == nullptr ? "" : name;
    if (s.size() > kPlatFontNameBytes - 1) s.resize(kPlatFontNameBytes - 1);
    return s;
}

// Initialises fontconfig once; false when it cannot be used. Called under g_fc_mutex.
bool fontconfig_ready() {
    // The static initialiser runs once, so FcInit and the atexit registration happen once; a
    // failed FcInit is never retried.
    static const bool initialised = [] {
        if (!FcInit()) return false;
        // Fontconfig keeps its configuration until FcFini; release it at exit.
        std::atexit(release_fontconfig_at_exit);
        return true;
    }();
    return initialised && !g_fc_released;
}

// The pattern fontconfig matches Japanese text with, its configuration and defaults applied.
FcPattern* japanese_pattern() {
    // Asks for scalable outline fonts for Japanese; configuration and default substitution must be
    // applied before FcFontSort or FcFontMatch use the pattern.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja:outline=true:scalable=true"));
    if (pattern == nullptr) return nullptr;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

bool pattern_flag(FcPattern* font, const char* object) {
    FcBool value = FcFalse;
    // A property the font lacks counts as false.
    return FcPatternGetBool(font, object, 0, &value) == FcResultMatch && value == FcTrue;
}

// Counts the probe characters the face's charset lacks; a face with no charset lacks them all.
int missing_probe_characters(FcPattern* font) {
    FcCharSet* charset = nullptr;
    const std::vector<unsigned>& probe = font_probe_characters();
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch || charset == nullptr)
        return static_cast<int>(probe.size());
    int missing = 0;
    for (unsigned c : probe) missing += FcCharSetHasChar(charset, c) ? 0 : 1;
    return missing;
}

// Every scalable outline face covering Japanese, in the order of fontconfig's
// sorted match for Japanese text: the system's own preference.
std::vector<FontFace> sorted_japanese_faces() {
    std::vector<FontFace> faces;
    FcPattern* pattern = japanese_pattern();
    if (pattern == nullptr) return faces;
    FcResult result = FcResultNoMatch;
    // With trimming off, the sort returns every font, best first; the loop keeps only the Japanese
    // outline faces.
    FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* family = nullptr;
        FcChar8* full = nullptr;
        FcChar8* file = nullptr;
        FcLangSet* langs = nullptr;
        if (!pattern_flag(font, FC_OUTLINE) || !pattern_flag(font, FC_SCALABLE)) continue;
        // Only a different-language result drops the face, so one listing Japanese for another
        // territory is kept.
        if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch ||
            FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangDifferentLang)
            continue;
        if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch) continue;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
        // Without a full name the family stands in.
        if (FcPatternGetString(font, FC_FULLNAME, 0, &full) != FcResultMatch) full = family;
        FontFace face;
        face.family = reinterpret_cast<const char*>(family);
        face.full_name = truncated_name(reinterpret_cast<const char*>(full));
        face.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(font, FC_INDEX, 0, &face.index);
        face.missing = missing_probe_characters(font);
        faces.push_back(face);
    }
    // Destroying the set frees the strings read from it, so this comes after every face has been
    // built.
    if (set != nullptr) FcFontSetDestroy(set);
    FcPatternDestroy(pattern);
    return faces;
}

// One face per family of every outline font covering Japanese, the best first.
std::vector<FontFace> japanese_faces() {
    // The lock covers both the fontconfig lookup and the ordering.
    std::lock_guard<std::mutex> guard(g_fc_mutex);
    if (!fontconfig_ready()) return {};
    return font_order(sorted_japanese_faces());
}

// The best match for Japanese text when no name is given.
bool fallback_face(FontFace& out) {
    // japanese_faces takes g_fc_mutex itself and std::mutex is not recursive, so the lock below is
    // taken only after it returns. The fallback is fontconfig's single best match, without the
    // outline, scalable and language checks the list applies.
    std::vector<FontFace> faces = japanese_faces();
    if (!faces.empty()) {
        out = faces.front();
        return true;
    }
    std::lock_guard<std::mutex> guard(g_fc_mutex);
    if (!fontconfig_ready()) return false;
    FcPattern* pattern = japanese_pattern();
    if (pattern == nullptr) return false;
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    bool ok = false;
    if (match != nullptr) {
        FcChar8* file = nullptr;
        FcChar8* full = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            // Full name, else family; when neither exists out.full_name keeps what it held.
            if (FcPatternGetString(match, FC_FULLNAME, 0, &full) == FcResultMatch ||
                FcPatternGetString(match, FC_FAMILY, 0, &full) == FcResultMatch)
                out.full_name = truncated_name(reinterpret_cast<const char*>(full));
            out.file = reinterpret_cast<const char*>(file);
            out.index = index;
            ok = true;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return ok;
}

}  // namespace

// Members keep their unset values until opened, which lets plat_font_close free a partly opened
// font.
struct PlatFont {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    iconv_t to_unicode = reinterpret_cast<iconv_t>(-1);
    PlatFontMetrics metrics{};
    bool emboldened = false;
    std::string full_name;  // of the face opened
    std::string file;
};

// With null names only the number of faces is returned; otherwise at most max names are written,
// each zero-filled first so the cut name ends in a zero.
int plat_font_enumerate(char (*names)[kPlatFontNameBytes], int max) {
    std::vector<FontFace> faces = japanese_faces();
    int count = static_cast<int>(faces.size());
    if (names == nullptr) return count;
    count = std::min(count, max);
    for (int i = 0; i < count; ++i) {
        std::memset(names[i], 0, kPlatFontNameBytes);
        std::memcpy(names[i], faces[static_cast<size_t>(i)].full_name.data(), faces[static_cast<size_t>(i)].full_name.size());
    }
    return count;
}

// A height of zero or less gives null. A name not in the list, or no name, falls back to the best
// Japanese face.
PlatFont* plat_font_open(const char* full_name, int cell_height, int weight) {
    if (cell_height <= 0) return nullptr;
    FontFace chosen;
    bool found = false;
    if (full_name != nullptr) {
        std::string wanted = truncated_name(full_name);
        for (const FontFace& face : japanese_faces())
            if (face.full_name == wanted) {
                chosen = face;
                found = true;
                break;
            }
    }
    if (!found && !fallback_face(chosen)) return nullptr;

    PlatFont* font = new PlatFont;
    font->full_name = chosen.full_name;
    font->file = chosen.file;
    if (FT_Init_FreeType(&font->library) != 0 ||
        FT_New_Face(font->library, chosen.file.c_str(), chosen.index, &font->face) != 0) {
        plat_font_close(font);
        return nullptr;
    }
    FT_Face face = font->face;
    // The cell height spans the font's OS/2 usWinAscent and usWinDescent, as the height
    // of a font request does; the em size follows from it.
    long units = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    // FreeType stores the descender as a negative number, hence the negation.
    long up = face->ascender, down = -face->descender;
    long typo_up = face->ascender;
    if (const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 != nullptr && os2->version != 0xFFFF) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            up = os2->usWinAscent;
            down = os2->usWinDescent;
        }
        typo_up = os2->sTypoAscender;
    }
    // With no usable vertical metrics the em fills the cell.
    if (up + down <= 0) {
        up = units;
        down = 0;
    }
    // The em in 26.6 pixels is cell_height times units over up + down, rounded; e.g. height 16,
    // 1000 units, up 880, down 120 gives 1024, a 16-pixel em. At 72 dpi a point is a pixel.
    FT_F26Dot6 em_26_6 = static_cast<FT_F26Dot6>((static_cast<long long>(cell_height) * 64 * units + (up + down) / 2) / (up + down));
    if (FT_Set_Char_Size(face, 0, em_26_6, 72, 72) != 0) {
        plat_font_close(font);
        return nullptr;
    }
    // Ascent is the rounded share of the cell and descent the rest, so they sum to cell_height:
    // the example gives 14 and 2. A typo ascender of 800 gives (819 + 32) / 64 = 13.
    font->metrics.ascent = static_cast<s32>((static_cast<long long>(cell_height) * up + (up + down) / 2) / (up + down));
    font->metrics.descent = cell_height - font->metrics.ascent;
    font->metrics.typo_ascent = static_cast<s32>((static_cast<long long>(typo_up) * em_26_6 / units + 32) / 64);
    // Weight 600 or more makes glyphs drawn with an emboldened outline, the same face file.
    font->emboldened = weight >= 600;
    core::keep_iconv_converters_loaded();
    // Turns the CP932 byte codes of plat_font_glyph into UTF-32 little-endian code points.
    font->to_unicode = iconv_open("UTF-32LE", "CP932");
    if (font->to_unicode == reinterpret_cast<iconv_t>(-1)) {
        plat_font_close(font);
        return nullptr;
    }
    return font;
}

// Each member is freed only if set, the face before the library it came from.
void plat_font_close(PlatFont* font) {
    if (font == nullptr) return;
    if (font->to_unicode != reinterpret_cast<iconv_t>(-1)) iconv_close(font->to_unicode);
    if (font->face != nullptr) FT_Done_Face(font->face);
    if (font->library != nullptr) FT_Done_FreeType(font->library);
    delete font;
}

void plat_font_metrics(const PlatFont* font, PlatFontMetrics* out) { *out = font->metrics; }

const char* plat_font_full_name(const PlatFont* font) { return font->full_name.c_str(); }

const char* plat_font_file(const PlatFont* font) { return font->file.c_str(); }

namespace {

// Codes above 0xFF are sent as lead byte then trail byte, others as one byte. The state is reset
// first; the result counts only when all input is used and exactly one 4-byte code point comes
// out, read little-endian. 0 means failure, so a code that maps to U+0000 has no glyph.
u32 sjis_to_unicode(PlatFont* font, u16 code) {
    char in[2];
    size_t in_left = 0;
    if (code > 0xFF) in[in_left++] = static_cast<char>(code >> 8);
    in[in_left++] = static_cast<char>(code & 0xFF);
    char out[8];
    char* src = in;
    char* dst = out;
    size_t out_left = sizeof out;
    iconv(font->to_unicode, nullptr, nullptr, nullptr, nullptr);
    if (iconv(font->to_unicode, &src, &in_left, &dst, &out_left) == static_cast<size_t>(-1) || in_left != 0 ||
        sizeof out - out_left != 4)
        return 0;
    return static_cast<u32>(static_cast<u8>(out[0])) | static_cast<u32>(static_cast<u8>(out[1])) << 8 |
           static_cast<u32>(static_cast<u8>(out[2])) << 16 | static_cast<u32>(static_cast<u8>(out[3])) << 24;
}

}  // namespace

s32 plat_font_glyph(PlatFont* font, u16 sjis_code, PlatGlyphFormat format, PlatGlyphMetrics* metrics, u8* buffer,
                    u32 buffer_size) {
    u32 unicode = sjis_to_unicode(font, sjis_code);
    if (unicode == 0) return -1;
    FT_Face face = font->face;
    FT_UInt index = FT_Get_Char_Index(face, unicode);
    // Outline glyphs only: gray levels are wanted, not a font's embedded bitmaps.
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return -1;
    // Strength 64 is one pixel in 26.6 units; only outline glyphs are emboldened.
    if (font->emboldened && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Embolden(&face->glyph->outline, 64);
    // Monochrome rendering gives 1-bit rows; every gray format is rendered with 8-bit coverage and
    // scaled down below.
    FT_Render_Mode mode = format == PlatGlyphFormat::bitmap ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL;
    if (FT_Render_Glyph(face->glyph, mode) != 0) return -1;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    PlatGlyphMetrics m{};
    // The 26.6 advance rounded to whole pixels.
    m.advance_x = static_cast<s16>((face->glyph->advance.x + 32) >> 6);
    m.advance_y = 0;
    if (bitmap.width == 0 || bitmap.rows == 0) {
        // A glyph that draws nothing is a 1x1 box at the pen, with no bitmap bytes.
        m.black_box_w = 1;
        m.black_box_h = 1;
        m.origin_x = 0;
        m.origin_y = 0;
        *metrics = m;
        return 0;
    }
    m.black_box_w = bitmap.width;
    m.black_box_h = bitmap.rows;
    m.origin_x = face->glyph->bitmap_left;
    m.origin_y = face->glyph->bitmap_top;
    const u32 w = bitmap.width, h = bitmap.rows;
    // Rows are padded: monochrome to 32 bits, gray to 4 bytes. Width 20 gives 4 bytes monochrome
    // and 20 gray; width 10 gray gives 12.
    const u32 row_bytes = format == PlatGlyphFormat::bitmap ? (w + 31) / 32 * 4 : (w + 3) / 4 * 4;
    const u64 total = static_cast<u64>(row_bytes) * h;
    // A null buffer or one smaller than total gives -1 and nothing is written.
    if (buffer == nullptr || total > buffer_size) return -1;
    std::memset(buffer, 0, static_cast<size_t>(total));
    // gray8 scales to 0..64, gray4 to 0..16, any other gray format to 0..4.
    int top_level = format == PlatGlyphFormat::gray8 ? 64 : format == PlatGlyphFormat::gray4 ? 16 : 4;
    for (u32 y = 0; y < h; ++y) {
        const u8* src = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        u8* dst = buffer + static_cast<size_t>(y) * row_bytes;
        if (format == PlatGlyphFormat::bitmap) {
            // Only the row's (w + 7) / 8 bytes are copied; the rest stays zero padding.
            std::memcpy(dst, src, (w + 7) / 8);
            continue;
        }
        // Coverage 0..grays is rescaled with rounding: with 256 grays, 255 gives 64 and 128 gives
        // 32 in gray8.
        const int grays = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
        for (u32 x = 0; x < w; ++x) dst[x] = static_cast<u8>((src[x] * top_level + grays / 2) / grays);
    }
    *metrics = m;
    // The number of bytes filled, padding included.
    return static_cast<s32>(total);
}
