// Which font the glyph cache is drawn from: the order of the font list over
// fake face lists, and the real choice and the no-font line with fontconfig
// configurations of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/font_order.h"
#include "gfx/txt_glyph_cache.h"
#include "support/only_font.h"
#include "support/run_process.h"
#include "support/set_up_missing.h"
#include "support/suite_fonts.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

FontFace face(const char* family, const char* full_name, int missing) {
    FontFace f;
    f.family = family;
    f.full_name = full_name;
    f.file = std::string("/fonts/") + full_name + ".ttf";
    f.missing = missing;
    return f;
}

std::vector<std::string> names(const std::vector<FontFace>& faces) {
    std::vector<std::string> out;
    for (const FontFace& f : faces) out.push_back(f.full_name);
    return out;
}

TEST(FontOrder, SystemPreferenceWithFacesLackingGlyphsLast) {
    struct Case {
        const char* name;
        std::vector<FontFace> sorted_match;  // fontconfig's preference, best first
        std::vector<std::string> expected;
    } cases[] = {
        {"a face lacking ASCII and symbols goes behind one that has them",
         {face("Droid Sans Fallback", "Droid Sans Fallback", 98), face("IPAGothic", "IPAGothic", 0)},
         {"IPAGothic", "Droid Sans Fallback"}},
        {"faces covering alike keep the preference",
         {face("IPAPGothic", "IPAPGothic", 0), face("IPAGothic", "IPAGothic", 0), face("Noto Sans CJK JP", "Noto Sans CJK JP", 0)},
         {"IPAPGothic", "IPAGothic", "Noto Sans CJK JP"}},
        {"lacking less comes before lacking more",
         {face("A", "A", 95), face("B", "B", 1), face("C", "C", 0), face("D", "D", 1)},
         {"C", "B", "D", "A"}},
        {"the first face of a family stands for it; vertical and nameless faces are left out",
         {face("IPAGothic", "IPAGothic", 0), face("IPAGothic", "IPAGothic Bold", 0), face("@IPAGothic", "@IPAGothic", 0),
          face("Nameless", "", 0), face("Droid Sans Fallback", "Droid Sans Fallback", 98)},
         {"IPAGothic", "Droid Sans Fallback"}},
        {"no face", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(names(font_order(c.sorted_match)), c.expected) << c.name;
}

TEST(FontOrder, ProbeHoldsWhatTextDrawsMost) {
    const std::vector<unsigned>& probe = font_probe_characters();
    for (unsigned c : {0x41u, 0x7Eu, 0x2026u, 0x2015u, 0x266Au, 0x3042u, 0x30A2u, 0x4E9Cu /* 亜 */, 0x8155u /* 腕 */})
        EXPECT_NE(std::find(probe.begin(), probe.end(), c), probe.end()) << std::hex << c;
    EXPECT_EQ(probe.size(), 94u + 3u + 83u + 86u + 2965u);
}

// What a first run in an empty folder says about the font, with a font configuration.
std::string first_run_output(const std::string& run_with_fonts_prefix, const std::string& name) {
    fs::path folder = fresh_temp_folder("vt_font_choice_" + name);
    ProcessResult r = run_process(run_with_fonts_prefix + shell_quote(VT_HEADLESS_EXE) + " --frames 1 " +
                                      shell_quote(folder.string()),
                                  true);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    return r.output;
}

// The machine's fonts with Droid Sans Fallback put first in fontconfig's
// preference (tests/fonts/prefer-droid.conf): with IPAGothic and Droid Sans
// Fallback both installed (scripts/install-deps.sh installs both), the cache is
// drawn from IPAGothic all the same, for Droid Sans Fallback lacks ASCII.
TEST(FontChoice, IPAGothicOverAPreferredDroidSansFallback) {
    const std::string prefer_droid = "env FONTCONFIG_FILE=" + shell_quote(kPreferDroidFontConfig) + " ";
    ProcessResult families = run_process(prefer_droid + "fc-list :lang=ja family");
    if (families.exit_code != 0 || families.output.find("IPAGothic") == std::string::npos ||
        families.output.find("Droid Sans Fallback") == std::string::npos)
        SKIP_OR_FAIL_UNDER_CI() << "needs fonts-ipafont-gothic and fonts-droid-fallback (and fc-list)";
    // The configuration does what it is for: fontconfig itself puts Droid Sans Fallback first.
    ProcessResult sorted = run_process(prefer_droid + "fc-match -s ':lang=ja:outline=true:scalable=true' -f '%{family}\\n'");
    ASSERT_EQ(sorted.exit_code, 0);
    ASSERT_EQ(sorted.output.rfind("Droid Sans Fallback\n", 0), 0u) << sorted.output;
    std::string output = first_run_output(prefer_droid, "prefer_droid");
    EXPECT_NE(output.find(std::string(kFontCacheSourceLine) + "IPAGothic ("), std::string::npos) << output;
    EXPECT_EQ(output.find(kNoJapaneseFontLine), std::string::npos) << output;
}

TEST(FontChoice, NoFontAtAllSaysWhatToInstallAndTheGameGoesOn) {
    std::string output = first_run_output("env FONTCONFIG_FILE=" + shell_quote(kNoFontConfig) + " ", "none");
    size_t at = output.find(kNoJapaneseFontLine);
    EXPECT_NE(at, std::string::npos) << output;
    EXPECT_EQ(output.find(kNoJapaneseFontLine, at + 1), std::string::npos) << "said once";
    EXPECT_NE(output.find("fonts-ipafont-gothic"), std::string::npos);
}

// With a font that has no Japanese (DejaVu Sans) as the only font, the glyphs
// are its boxes: one line says so, names it and the package to install.
TEST(FontChoice, OnlyAFontWithoutJapaneseIsSaidInOneLine) {
    const fs::path font = installed_font_file("DejaVuSans.ttf");
    if (font.empty()) SKIP_OR_FAIL_UNDER_CI() << "needs DejaVu Sans (fonts-dejavu-core)";
    fs::path folder = fresh_temp_folder("vt_font_choice_boxes_conf");
    std::string output =
        first_run_output("env FONTCONFIG_FILE=" + shell_quote(write_only_font_config(folder, font).string()) + " ", "boxes");
    const std::string line = std::string(kBoxesOnlyFontLine) + "DejaVu Sans (" + font.string() + ")" + kInstallJapaneseFont;
    size_t at = output.find(line);
    EXPECT_NE(at, std::string::npos) << output;
    EXPECT_EQ(output.find(line, at + 1), std::string::npos) << "said once";
    EXPECT_EQ(output.find(kNoJapaneseFontLine), std::string::npos) << output;
    EXPECT_EQ(output.find(kFontCacheSourceLine), std::string::npos) << "one line, not two: " << output;
}

}  // namespace
