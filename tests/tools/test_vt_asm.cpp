// The script assembler: encodings of every unit and operand kind, labels, and what it refuses.
#include <gtest/gtest.h>

#include "vt_asm.h"

namespace {

// Assembles `source` and fails the current test on refusal, printing the error and the source. It
// still returns whatever bytes were written, so a failing case also shows a byte mismatch.
std::vector<u8> bytes_of(const std::string& source) {
    std::vector<u8> out;
    std::string error;
    EXPECT_TRUE(vt_assemble(source, out, error)) << error << "\nin: " << source;
    return out;
}

// Expects the assembler to refuse `source` and returns its error text, which callers search for a
// fragment.
std::string error_of(const std::string& source) {
    std::vector<u8> out;
    std::string error;
    EXPECT_FALSE(vt_assemble(source, out, error)) << source;
    return error;
}

}  // namespace

// Each case checks one source line against its exact bytes. The bytes come in four-byte units: a
// tag, a byte, then a 16-bit little-endian value. For example, in "let v[1059], -2" the index 1059
// (0x0423) is written as 23 04 and -2 as FE FF.
TEST(VtAsm, Encodings) {
    struct Case {
        std::string source;
        std::vector<u8> bytes;
    } cases[] = {
        {"end", {0xA0, 40, 0, 0}},
        {"op 12 id=0x1234", {0xA0, 12, 0x34, 0x12}},
        {"let v[1059], -2", {0xA0, 47, 0, 0, 0xAE, 0, 0x23, 0x04, 0xAD, 0, 0xFE, 0xFF}},
        {"set s[3], (1 - -1) * 2",
         {0xA0, 49, 0, 0, 0xAF, 0, 3, 0, 0xB0, 0, 0, 0, 0xAD, 0, 1, 0, 0xB3, 0, 0, 0, 0xAD, 0, 0xFF, 0xFF,
          0xB1, 0, 0, 0, 0xB4, 0, 0, 0, 0xAD, 0, 2, 0}},
        {"if 1 >= 2 || 3 <= 4 && 5 != 6 == 7 > 8 < 9 / 1 + 0",
         {0xA0, 27, 0, 0, 0xAD, 0, 1, 0, 0xB8, 0, 0, 0, 0xAD, 0, 2, 0, 0xB7, 0, 0, 0, 0xAD, 0, 3, 0, 0xBA, 0, 0, 0,
          0xAD, 0, 4, 0, 0xB6, 0, 0, 0, 0xAD, 0, 5, 0, 0xBD, 0, 0, 0, 0xAD, 0, 6, 0, 0xBC, 0, 0, 0, 0xAD, 0, 7, 0,
          0xB9, 0, 0, 0, 0xAD, 0, 8, 0, 0xBB, 0, 0, 0, 0xAD, 0, 9, 0, 0xB5, 0, 0, 0, 0xAD, 0, 1, 0, 0xB2, 0, 0, 0,
          0xAD, 0, 0, 0}},
        {"bg 5, sel 200, 300", {0xA0, 5, 0, 0, 0xAD, 0, 5, 0, 0xA1, 0, 200, 0, 0xAD, 0, 0x2C, 0x01}},
        {"set_voice row 2, 9", {0xA0, 1, 0, 0, 0xA2, 0, 2, 0, 0xAD, 0, 9, 0}},
        {"name \"\xe3\x81\x82\"", {0xA8, 0, 0, 0, 0x82, 0xA0, 0, 0, 0xA9, 0, 0, 0}},
        {"msg 300 \"\xe3\x81\x82\xe3\x81\x84\"", {0xAA, 0, 0x2C, 0x01, 0x82, 0xA0, 0x82, 0xA2, 0xAB, 0, 0, 0}},
        {"msg 1 \"\"", {0xAA, 0, 1, 0, 0xAB, 0, 0, 0}},
        {"store_text \"\\x81\\x40\"", {0xA0, 52, 0, 0, 0xAA, 0, 0, 0, 0x81, 0x40, 0, 0, 0xAB, 0, 0, 0}},
        {"bytes A0 0 ff 7   # raw", {0xA0, 0x00, 0xFF, 0x07}},
        {"here: jump @here ; a loop", {0xA0, 29, 0, 0, 0xAC, 0, 0, 0}},
        {"bytes 00 00 00 00\nbytes 00 00 00 00\nx:\njump @x", {0, 0, 0, 0, 0, 0, 0, 0, 0xA0, 29, 0, 0, 0xAC, 8, 0, 0}},
        {"char1_hide_b\nendif\nnop_86", {0xA0, 87, 0, 0, 0xA0, 21, 0, 0, 0xA0, 86, 0, 0}},
    };
    // The source is streamed into the failure message, so a mismatch names the case that failed.
    for (const Case& c : cases) EXPECT_EQ(bytes_of(c.source), c.bytes) << c.source;
}

// The label unit after the jump command holds a three-byte little-endian offset. Here "far" lies
// after the four-byte jump command, the four-byte label unit and 200 raw bytes, so its offset is 4
// + 4 + 200 = 208.
TEST(VtAsm, LabelOffsetsUseAll24Bits) {
    std::string source = "jump @far\nbytes";
    for (int i = 0; i < 200; ++i) source += " 00";
    source += "\nfar: end";
    std::vector<u8> out = bytes_of(source);
    // The shifts join bytes 5, 6 and 7 into the 24-bit offset.
    EXPECT_EQ(out[5] | out[6] << 8 | out[7] << 16, 208);
}

// Scripts are assembled as one set keyed by script number, so "@2:sub" can name a label inside
// script 2. "sub" follows the four-byte nop_2, so its offset is 4.
TEST(VtAsm, LabelsAcrossScripts) {
    std::map<int, std::vector<u8>> out;
    std::string error;
    ASSERT_TRUE(vt_assemble_scripts({{1, "call 2, @2:sub\nend"}, {2, "nop_2\nsub: return"}}, out, error)) << error;
    EXPECT_EQ(out[1], (std::vector<u8>{0xA0, 7, 0, 0, 0xAD, 0, 2, 0, 0xAC, 4, 0, 0, 0xA0, 40, 0, 0}));
    // A label in a script outside the set is refused. The error starts with the script and line
    // where the reference was written.
    EXPECT_FALSE(vt_assemble_scripts({{1, "jump 3, @3:sub"}}, out, error));
    EXPECT_NE(error.find("script 1 line 1: script 3 is not part of this set"), std::string::npos) << error;
}

// Each expected string is only a fragment. Several cases also pin the "line N:" prefix, which
// counts lines from 1.
TEST(VtAsm, Rejections) {
    struct Case {
        std::string source;
        std::string error;
    } cases[] = {
        {"end\nbogus 1", "line 2: unknown command 'bogus'"},
        {"wait 1 | 2", "line 1: lone '|'"},
        {"wait 1 & 2", "lone '&'"},
        {"wait 1 = 2", "lone '='"},
        {"bg 5, (1 + 2)", "operand 2 would merge into the previous expression"},
        {"bg 5 +, 2", "operand 2 would merge into the previous expression"},
        {"bg 5 6", "two values without an operator"},
        {"bg (5) 6", "two values without an operator"},
        {"store_text \"a\"", "odd number"},
        {"store_text \"\xef\xbd\xa9\xef\xbd\xa9\"", "would end the text early"},  // ｩ is 0xA9
        {"store_text \"\xef\xbd\xab\xef\xbd\xab\"", "would end the text early"},  // ｫ is 0xAB
        {"store_text \"\\x00\\x41\"", "would end the text early"},
        {"jump @nowhere", "label 'nowhere' is not defined"},
        {"a:\na: end", "line 2: label 'a' defined twice"},
        {"let v[1723], 1", "variable index 1723 is outside 0-1722"},
        {"let s[1024], 1", "outside 0-1023"},
        {"wait 65536", "number above 65535"},
        {"wait -32769", "below -32768"},
        {"op 256", "opcode outside 0-255"},
        {"bytes A0 1FF", "hex bytes"},
        {"msg \"x\"", "needs a message id"},
        {"wait 1,", "operand 2 is empty"},
        {"name \"\xe3\x81\x82\" 5", "unexpected words after the text"},
        {"bg sel", "needs one number"},
        {"bg 5, @x 1\nx:", "stands alone"},
        {"bg \"abc", "closing quote"},
    };
    // Searching with find lets the error carry more context than the fragment names.
    for (const Case& c : cases) {
        std::string error = error_of(c.source);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.source << " gave: " << error;
    }
}

// The message layout shows double-byte characters of its grid and reads "||"
// and the colour codes; any other byte it skips with a text error at run time,
// so the assembler refuses such a text where it is written.
TEST(VtAsm, TextsHoldOnlyWhatTheLayoutShows) {
    // The assembler refuses plain ASCII text in a message. Its error gives the byte's index within
    // the text, and the byte itself as a quoted character.
    const std::string moon = "msg 4 \"Moon!!\"";
    EXPECT_NE(error_of(moon).find("line 1: text byte 0 ('M') is no full-width Shift-JIS character"), std::string::npos)
        << error_of(moon);
    // Printable bytes are quoted, while others, such as half-width kana and codes off the grid,
    // are shown in hex. The index counts text bytes, so the 'a' after a two-byte character is byte
    // 2.
    struct Case {
        std::string source;
        std::string error;
    } refused[] = {
        {"end\nname \"Mi\\\"o\"", "line 2: text byte 0 ('M')"},
        {"store_text \"あab\"", "text byte 2 ('a')"},
        {"choice_add @x, \"Go!!\"\nx:", "text byte 0 ('G')"},
        {"msg 1 \"ｱｲ\"", "text byte 0 (0xB1)"},     // half-width
        {"msg 1 \"|あ|\"", "text byte 0 ('|')"},      // a lone bar
        {"msg 1 \"caあ\"", "text byte 0 ('c')"},       // no colour a
        {"msg 1 \"あcあc\"", "text byte 2 ('c')"},     // a c before a lead byte
        {"msg 1 \"ⅰあ\"", "text byte 0 (0xFA)"},      // a code off the grid
    };
    for (const Case& c : refused) {
        const std::string error = error_of(c.source);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.source << " gave: " << error;
    }
    // These texts pass the check: colour codes ('c' and a letter) standing between characters, a
    // "||" pair, full-width letters, and bytes written as escapes.
    struct Accepted {
        std::string source;
        std::vector<u8> text;  // the text run's bytes
    } accepted[] = {
        {"msg 1 \"cyあcw\"", {'c', 'y', 0x82, 0xA0, 'c', 'w'}},
        {"msg 1 \"あ||い\"", {0x82, 0xA0, '|', '|', 0x82, 0xA2}},
        {"msg 1 \"crあcgcbcw\"", {'c', 'r', 0x82, 0xA0, 'c', 'g', 'c', 'b', 'c', 'w'}},
        {"name \"Ｍｏ\"", {0x82, 0x6C, 0x82, 0x8F}},
        {"msg 1 \"\\x4D\\x6F\"", {'M', 'o'}},  // bytes written one by one are taken as written
        {"msg 1 \"あ\\x61\\x62\"", {0x82, 0xA0, 'a', 'b'}},
    };
    // In each accepted case the text run starts right after the four-byte opening unit.
    for (const Accepted& c : accepted) {
        const std::vector<u8> out = bytes_of(c.source);
        // This assertion keeps the slice below inside the output, so a short output cannot read
        // past the end.
        ASSERT_GE(out.size(), 4 + c.text.size()) << c.source;
        EXPECT_EQ(std::vector<u8>(out.begin() + 4, out.begin() + 4 + static_cast<long>(c.text.size())), c.text)
            << c.source;
    }
}

// A value in parentheses is kept as an open and a close unit around the number. An assignment's
// first operand must be a single variable, not a constant or an expression built on one.
TEST(VtAsm, AssignmentsTakeOneVariableFirst) {
    EXPECT_EQ(bytes_of("let v[2], (1)"),
              (std::vector<u8>{0xA0, 47, 0, 0, 0xAE, 0, 2, 0, 0xB0, 0, 0, 0, 0xAD, 0, 1, 0, 0xB1, 0, 0, 0}));
    EXPECT_NE(error_of("add 5, 1").find("operand 1 must be one variable"), std::string::npos);
    EXPECT_NE(error_of("random v[1] + 1, 3").find("operand 1 must be one variable"), std::string::npos);
}
