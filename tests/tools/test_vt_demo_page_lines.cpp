// The demo's centred full-screen lines: each line as written (a message, or a
// piece of it between "||" breaks) fits the page's line, so the page never
// breaks it on its own and leaves its last characters alone below it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/txt_layout.h"
#include "plat_text.h"
#include "script/vm_fullscreen.h"

namespace {

namespace fs = std::filesystem;

struct CentredMessage {
    std::string where;  // the script file and its line
    std::string text;   // UTF-8, as written
};

std::string first_word(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    return word;
}

// The messages written between fs_center_on and fs_center_off, read in the
// order of the lines (the demo's centred pages are straight runs of lines).
std::vector<CentredMessage> centred_messages() {
    std::vector<CentredMessage> found;
    for (const fs::directory_entry& file : fs::directory_iterator(VT_SOURCE_DIR "/demo/scripts")) {
        if (file.path().extension() != ".vts") continue;
        std::ifstream in(file.path());
        std::string line;
        bool centred = false;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string word = first_word(line);
            if (word == "fs_center_on") centred = true;
            if (word == "fs_center_off" || word == "fs_end") centred = false;
            const size_t open = line.find('"'), close = line.rfind('"');
            if (!centred || word != "msg" || open == std::string::npos || close <= open) continue;
            found.push_back({file.path().filename().string() + ":" + std::to_string(number),
                             line.substr(open + 1, close - open - 1)});
        }
    }
    return found;
}

// The glyph cells of a line: two-byte characters, colour codes left out.
int glyph_cells(const std::string& sjis) {
    int cells = 0;
    for (size_t i = 0; i < sjis.size();) {
        const auto b = static_cast<unsigned char>(sjis[i]);
        const bool glyph = b >= 0x80;
        if (glyph) ++cells;
        i += glyph || b == 'c' ? 2 : 1;
    }
    return cells;
}

TEST(DemoPageLines, CentredLinesFitThePageLineAsWritten) {
    const std::vector<CentredMessage> messages = centred_messages();
    ASSERT_FALSE(messages.empty()) << "no centred message found in the demo's scripts";
    for (const CentredMessage& m : messages) {
        std::string sjis;
        ASSERT_TRUE(plat_utf8_to_sjis(m.text, sjis)) << m.where;
        size_t from = 0;
        // A line after a written break may stand one cell in (the hanging indent).
        for (int indent = 0;; indent = kTextCellPitch) {
            const size_t end = sjis.find("||", from);
            const std::string piece = sjis.substr(from, end == std::string::npos ? std::string::npos : end - from);
            const int fits = txt_count_line_chars(piece.data(), static_cast<int>(piece.size()), kFsTextWidth, indent);
            EXPECT_GE(fits, glyph_cells(piece) + (indent > 0 ? 1 : 0))
                << m.where << ": the page breaks \"" << plat_sjis_to_utf8(piece) << "\" after " << fits << " cells";
            if (end == std::string::npos) break;
            from = end + 2;
        }
    }
}

}  // namespace
