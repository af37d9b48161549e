// The order of the Japanese font list: the system's own preference, with faces
// that lack glyphs of the cached set after the faces that have them.
#pragma once

#include <string>
#include <vector>

struct FontFace {
    std::string family;
    std::string full_name;  // truncated to fit kPlatFontNameBytes
    std::string file;
    int index = 0;
    int missing = 0;        // characters of the probe set (font_probe_characters) the face lacks
};

// faces: in the order of fontconfig's sorted match for Japanese text. Drops the
// vertical '@' variants and nameless faces, keeps the first face of each family
// and moves faces that miss more of the probe set behind those that miss less;
// faces missing as much keep their order.
std::vector<FontFace> font_order(const std::vector<FontFace>& faces);

// The characters (Unicode) a face is checked for: what the glyph cache and the
// demo's pictures draw most, so a face lacking them shows boxes or gaps: ASCII,
// "…", "―", "♪", hiragana, katakana and the JIS X 0208 level-1 kanji.
const std::vector<unsigned>& font_probe_characters();
