// The demo build's character layout check, over small scripts and pictures
// of known widths: a character shown at a layout wider than its picture is
// refused, a picture at its own or a narrower layout passes, and a move of
// the picture a slot already shows keeps the layout it was shown at.
#include <gtest/gtest.h>

#include "vt_asm.h"
#include "vt_demo_layout_check.h"
#include "vt_picture.h"

namespace {

struct LayoutCase {
    const char* name;
    const char* script;
    const char* refused;  // a part of the message, or null when the script passes
};

// Picture 2101 is 512 wide (two tile columns), 2201 640 wide, 2001 384 wide.
std::vector<PackEntry> fixture(const char* script_text) {
    std::vector<PackEntry> entries;
    for (auto [number, width] : {std::pair{2101, 512}, std::pair{2201, 640}, std::pair{2001, 384}})
        entries.push_back({1, number, vt_tools::encode_tx(vt_tools::RgbaImage{width, 480, std::vector<u8>(static_cast<size_t>(width) * 480 * 4)}, 4), true});
    std::vector<u8> code;
    std::string error;
    EXPECT_TRUE(vt_assemble(script_text, code, error)) << error;
    entries.push_back({0, 300, std::move(code), true});
    return entries;
}

const LayoutCase kCases[] = {
    {"three at 640 with a 512 picture", "chars 2101, 0, 2201, sel 200, 600", "chars 2101: the picture is 512 wide, shown at the 640 layout"},
    {"after a message and a name", "name \"颯太\"\nmsg 1 \"「ほら」\"\nchars 2101, 0, 2201", "script 300, chars 2101"},
    {"each at its own width", "char2_w512 2101, 0, 0, sel 200, 600\nchar3_w640 2201, 0, sel 200, 600", nullptr},
    {"narrower layouts", "chars_w512 2101, 0, 2001, 0, 2201, 0, 0\nchar1_xy384 2201, 0, 10, 0, 0", nullptr},
    {"a 384 picture whose tiles cover 512", "char1_w512 2001, 0, 1", nullptr},
    {"a move keeps the layout", "char2_w512 2101, 0, 0\nchar2_at 2101, -60, 0", nullptr},
    {"placed anew at 640", "char2_at 2101, -60, 0", "char2_at 2101: the picture is 512 wide"},
    {"after the slot was emptied", "char2_w512 2101, 0, 0\nchar2_hide\nchar2_at 2101, -60, 0", "char2_at 2101"},
    {"after a new background", "char2_w512 2101, 0, 0\nbg 1001\nchar2_at 2101, -60, 0", "char2_at 2101"},
    {"a picture the content lacks", "char1_w384 2002, 0, 1", "char1_w384 2002: no such picture"},
};

class CharacterLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(CharacterLayouts, RefusesALayoutWiderThanThePicture) {
    const LayoutCase& c = GetParam();
    std::string error;
    const bool passed = vt_tools::check_character_layouts(fixture(c.script), error);
    if (c.refused == nullptr) {
        EXPECT_TRUE(passed) << error;
    } else {
        EXPECT_FALSE(passed);
        EXPECT_NE(error.find(c.refused), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, CharacterLayouts, testing::ValuesIn(kCases), [](const testing::TestParamInfo<LayoutCase>& info) {
    std::string name;
    for (const char* p = info.param.name; *p != 0; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

}  // namespace
