// Japanese outline fonts over fontconfig (the list) and FreeType (the glyphs).
#include "plat_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_OUTLINE_H
#include <fontconfig/fontconfig.h>
#include <iconv.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct FontFace {
    std::string full_name;  // truncated to fit kPlatFontNameBytes
    std::string file;
    int index = 0;
    int weight_distance = 0;  // how far from a regular upright face (smaller is better)
};

// Fontconfig is not safe for concurrent first use; the list is built under a lock.
// Its release at exit takes the same lock, so it never tears the configuration
// down under a lookup of the glyph-cache thread (a failed start-up may leave
// that thread running while the program ends); lookups after it find nothing.
std::mutex g_fc_mutex;
bool g_fc_released = false;  // guarded by g_fc_mutex

void release_fontconfig_at_exit() {
    std::lock_guard<std::mutex> guard(g_fc_mutex);
    FcFini();
    g_fc_released = true;
}

std::string truncated_name(const char* name) {
    std::string s = name == nullptr ? "" : name;
    if (s.size() > kPlatFontNameBytes - 1) s.resize(kPlatFontNameBytes - 1);
    return s;
}

// One regular face per family of every scalable outline font covering Japanese.
std::vector<FontFace> japanese_faces() {
    std::lock_guard<std::mutex> guard(g_fc_mutex);
    std::vector<FontFace> faces;
    static const bool initialised = [] {
        if (!FcInit()) return false;
        // Fontconfig keeps its configuration until FcFini; release it at exit.
        std::atexit(release_fontconfig_at_exit);
        return true;
    }();
    if (!initialised || g_fc_released) return faces;
    FcPattern* pattern = FcPatternCreate();
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FULLNAME, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    std::map<std::string, FontFace> by_family;
    if (set != nullptr) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* font = set->fonts[i];
            FcChar8* family = nullptr;
            FcChar8* full = nullptr;
            FcChar8* file = nullptr;
            int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch) continue;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
            if (FcPatternGetString(font, FC_FULLNAME, 0, &full) != FcResultMatch) full = family;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(font, FC_SLANT, 0, &slant);
            FontFace face;
            face.full_name = truncated_name(reinterpret_cast<const char*>(full));
            if (face.full_name.empty() || face.full_name[0] == '@') continue;
            face.file = reinterpret_cast<const char*>(file);
            face.index = index;
            face.weight_distance = std::abs(weight - FC_WEIGHT_REGULAR) + (slant != FC_SLANT_ROMAN ? 1000 : 0);
            std::string key = reinterpret_cast<const char*>(family);
            auto it = by_family.find(key);
            // Keep the most regular face; ties go to the smaller name, then file, so the choice is stable.
            if (it == by_family.end() || face.weight_distance < it->second.weight_distance ||
                (face.weight_distance == it->second.weight_distance &&
                 std::tie(face.full_name, face.file, face.index) <
                     std::tie(it->second.full_name, it->second.file, it->second.index)))
                by_family[key] = face;
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcLangSetDestroy(langs);
    FcPatternDestroy(pattern);
    for (auto& [family, face] : by_family) faces.push_back(face);
    std::sort(faces.begin(), faces.end(), [](const FontFace& a, const FontFace& b) {
        return std::tie(a.full_name, a.file, a.index) < std::tie(b.full_name, b.file, b.index);
    });
    return faces;
}

// The best match for Japanese text when no name is given.
bool fallback_face(FontFace& out) {
    std::vector<FontFace> faces = japanese_faces();
    if (!faces.empty()) {
        out = faces.front();
        return true;
    }
    std::lock_guard<std::mutex> guard(g_fc_mutex);
    if (g_fc_released) return false;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja:outline=true"));
    if (pattern == nullptr) return false;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    bool ok = false;
    if (match != nullptr) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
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

struct PlatFont {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    iconv_t to_unicode = reinterpret_cast<iconv_t>(-1);
    PlatFontMetrics metrics{};
    bool emboldened = false;
};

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
    if (FT_Init_FreeType(&font->library) != 0 ||
        FT_New_Face(font->library, chosen.file.c_str(), chosen.index, &font->face) != 0) {
        plat_font_close(font);
        return nullptr;
    }
    FT_Face face = font->face;
    // The cell height spans the font's OS/2 usWinAscent and usWinDescent, as the height
    // of a font request does; the em size follows from it.
    long units = face->units_per_EM > 0 ? face->units_per_EM : 1000;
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
    if (up + down <= 0) {
        up = units;
        down = 0;
    }
    FT_F26Dot6 em_26_6 = static_cast<FT_F26Dot6>((static_cast<long long>(cell_height) * 64 * units + (up + down) / 2) / (up + down));
    if (FT_Set_Char_Size(face, 0, em_26_6, 72, 72) != 0) {
        plat_font_close(font);
        return nullptr;
    }
    font->metrics.ascent = static_cast<s32>((static_cast<long long>(cell_height) * up + (up + down) / 2) / (up + down));
    font->metrics.descent = cell_height - font->metrics.ascent;
    font->metrics.typo_ascent = static_cast<s32>((static_cast<long long>(typo_up) * em_26_6 / units + 32) / 64);
    font->emboldened = weight >= 600;
    font->to_unicode = iconv_open("UTF-32LE", "CP932");
    if (font->to_unicode == reinterpret_cast<iconv_t>(-1)) {
        plat_font_close(font);
        return nullptr;
    }
    return font;
}

void plat_font_close(PlatFont* font) {
    if (font == nullptr) return;
    if (font->to_unicode != reinterpret_cast<iconv_t>(-1)) iconv_close(font->to_unicode);
    if (font->face != nullptr) FT_Done_Face(font->face);
    if (font->library != nullptr) FT_Done_FreeType(font->library);
    delete font;
}

void plat_font_metrics(const PlatFont* font, PlatFontMetrics* out) { *out = font->metrics; }

namespace {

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
    if (font->emboldened && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Embolden(&face->glyph->outline, 64);
    FT_Render_Mode mode = format == PlatGlyphFormat::bitmap ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL;
    if (FT_Render_Glyph(face->glyph, mode) != 0) return -1;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    PlatGlyphMetrics m{};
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
    const u32 row_bytes = format == PlatGlyphFormat::bitmap ? (w + 31) / 32 * 4 : (w + 3) / 4 * 4;
    const u64 total = static_cast<u64>(row_bytes) * h;
    if (buffer == nullptr || total > buffer_size) return -1;
    std::memset(buffer, 0, static_cast<size_t>(total));
    int top_level = format == PlatGlyphFormat::gray8 ? 64 : format == PlatGlyphFormat::gray4 ? 16 : 4;
    for (u32 y = 0; y < h; ++y) {
        const u8* src = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        u8* dst = buffer + static_cast<size_t>(y) * row_bytes;
        if (format == PlatGlyphFormat::bitmap) {
            std::memcpy(dst, src, (w + 7) / 8);
            continue;
        }
        const int grays = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
        for (u32 x = 0; x < w; ++x) dst[x] = static_cast<u8>((src[x] * top_level + grays / 2) / grays);
    }
    *metrics = m;
    return static_cast<s32>(total);
}
