// The order of the Japanese font list and the characters faces are checked for.
#include "common/font_order.h"
#include "common/iconv_converters.h"

#include <iconv.h>

#include <algorithm>
#include <set>

// One pass keeps a face only when its name is non-empty and does not start with '@' and its family
// is new, since the set's insert reports a repeat. The stable sort then orders by missing count
// alone, so counts 3, 0, 3 come out 0, 3, 3 with the two 3s in their input order.
std::vector<FontFace> font_order(const std::vector<FontFace>& faces) {
    std::vector<FontFace> kept;
    std::set<std::string> families;
    for (const FontFace& face : faces) {
        if (face.full_name.empty() || face.full_name[0] == '@') continue;
        if (!families.insert(face.family).second) continue;  // the family's best face came first
        kept.push_back(face);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const FontFace& a, const FontFace& b) { return a.missing < b.missing; });
    return kept;
}

namespace {

// One JIS X 0208 character (row and column from 0x21) as Unicode; 0 when unassigned.
unsigned jis_to_unicode(iconv_t to_utf32, int row, int col) {
    // Setting the high bit of both bytes turns the JIS row and column into EUC-JP: row 0x30,
    // column 0x21 becomes 0xB0 0xA1.
    char in[2] = {static_cast<char>(row | 0x80), static_cast<char>(col | 0x80)};  // EUC-JP form
    unsigned char out[4];
    char* src = in;
    char* dst = reinterpret_cast<char*>(out);
    size_t in_left = 2, out_left = 4;
    // Resets the converter's shift state so nothing left from the previous character affects this
    // one.
    iconv(to_utf32, nullptr, nullptr, nullptr, nullptr);
    // A failed conversion, or output that does not fill exactly one 4-byte code point, counts as
    // unassigned.
    if (iconv(to_utf32, &src, &in_left, &dst, &out_left) == static_cast<size_t>(-1) || out_left != 0) return 0;
    // The four bytes are assembled little-endian, matching the UTF-32LE the converter writes.
    return out[0] | out[1] << 8 | out[2] << 16 | static_cast<unsigned>(out[3]) << 24;
}

std::vector<unsigned> make_probe_characters() {
    std::vector<unsigned> chars;
    for (unsigned c = 0x21; c <= 0x7E; ++c) chars.push_back(c);
    for (unsigned c : {0x2026u, 0x2015u, 0x266Au}) chars.push_back(c);  // … ― ♪
    for (unsigned c = 0x3041; c <= 0x3093; ++c) chars.push_back(c);  // hiragana
    for (unsigned c = 0x30A1; c <= 0x30F6; ++c) chars.push_back(c);  // katakana
    core::keep_iconv_converters_loaded();
    iconv_t to_utf32 = iconv_open("UTF-32LE", "EUC-JP");
    if (to_utf32 != reinterpret_cast<iconv_t>(-1)) {
        // 32 rows of 94 columns give 3008 candidates; those the converter cannot map are left out,
        // and if the converter cannot be opened the set has no kanji at all.
        for (int row = 0x30; row <= 0x4F; ++row)  // level-1 kanji
            for (int col = 0x21; col <= 0x7E; ++col)
                if (unsigned u = jis_to_unicode(to_utf32, row, col); u != 0) chars.push_back(u);
        iconv_close(to_utf32);
    }
    return chars;
}

}  // namespace

const std::vector<unsigned>& font_probe_characters() {
    static const std::vector<unsigned> chars = make_probe_characters();
    return chars;
}
