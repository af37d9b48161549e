// Golden frames of the headless runner: a message appearing under its name box,
// and a choice list with one taken choice. Pinned by a checksum of the pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "script/message_test_support.h"
#include "support/run_process.h"
#include "vt_picture.h"

using namespace vt_test;

namespace {

// FNV-1a over the RGB bytes of a frame.
u64 frame_checksum(const vt_tools::RgbaImage& image) {
    u64 hash = 1469598103934665603ull;
    for (size_t i = 0; i < image.rgba.size(); ++i) {
        if (i % 4 == 3) continue;
        hash = (hash ^ image.rgba[i]) * 1099511628211ull;
    }
    return hash;
}

// Runs the runner on script 1 with the journal and dumps frame `frame`; false when no frame came.
bool dump_frame(const std::string& source, const std::string& journal, int frame, vt_tools::RgbaImage& image) {
    std::string folder = system_pictures_folder();
    std::filesystem::remove_all(folder + "/save");
    std::filesystem::create_directories(folder + "/data/TAK");
    std::vector<u8> bytes = assemble_script(source);
    EXPECT_TRUE(plat_write_all(folder + "/data/TAK/TAK00001.BIN", bytes.data(), bytes.size()));
    std::string journal_path = folder + "/journal.txt", png = folder + "/frame.png";
    EXPECT_TRUE(plat_write_all(journal_path, reinterpret_cast<const u8*>(journal.data()), journal.size()));
    std::filesystem::remove(png);
    ProcessResult run = run_process(shell_quote(VT_HEADLESS_EXE) + " --frames " + std::to_string(frame + 1) +
                                        " --journal " + shell_quote(journal_path) + " --dump-frame " +
                                        std::to_string(frame) + ":" + shell_quote(png) + " " + shell_quote(folder),
                                    true);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    std::string error;
    bool read = vt_tools::read_png(png, image, error);
    // VT_KEEP_FRAMES=FOLDER keeps each frame there, named by its checksum, to look at a changed golden.
    if (const char* keep = std::getenv("VT_KEEP_FRAMES"); keep != nullptr && read)
        std::filesystem::copy_file(png, std::string(keep) + "/" + std::to_string(frame_checksum(image)) + ".png",
                                   std::filesystem::copy_options::overwrite_existing);
    return read;
}

// The opening logo takes the first 306 frames, then the title is passed on "new
// game" (its input and frames as in the whole-program message tests); the
// script's first frame follows.
constexpr int kLogoFrames = 306;
constexpr int kFirstScriptFrame = kLogoFrames + static_cast<int>(kTitleFrames) + 1;

// The journal that passes the title after the logo.
std::string pass_title() {
    std::string journal;
    std::string lines = kPassTitleJournal;
    for (size_t start = 0; start < lines.size();) {
        size_t end = lines.find('\n', start);
        std::string line = lines.substr(start, end - start);
        size_t space = line.find(' ');
        journal += std::to_string(std::stoi(line.substr(0, space)) + kLogoFrames) + line.substr(space) + "\n";
        start = end + 1;
    }
    return journal;
}

}  // namespace

TEST(MessageFrames, MessageAppearingUnderItsNameBox) {
    vt_tools::RgbaImage image;
    ASSERT_TRUE(dump_frame("name \"桜（さくら）\"\nmsg 1 \"春の風が窓をたたく。今日は何が起きるのだろう。\"\nend\n", pass_title(),
                           kFirstScriptFrame + 3, image));  // four glyphs shown
    EXPECT_EQ(frame_checksum(image), 13742646170636729922ull);
}

TEST(MessageFrames, ChoiceListWithATakenChoice) {
    std::string source = "top:\n";
    const char* texts[] = {"北へ行く", "南へ行く", "ここで待つ"};
    for (int i = 0; i < 3; ++i) source += "choice_add id=" + std::to_string(10 + i) + " @top, \"" + texts[i] + "\"\n";
    source += "choice\nend\n";
    vt_tools::RgbaImage image;
    // Row 2 picked by the mouse; the list comes back with it in the taken colour, row 1 under the pointer.
    std::string journal = pass_title() + std::to_string(kFirstScriptFrame + 15) + " move 100 372\n" + std::to_string(kFirstScriptFrame + 25) +
                          " press left\n" + std::to_string(kFirstScriptFrame + 26) + " release left\n" +
                          std::to_string(kFirstScriptFrame + 35) + " move 100 350\n";
    ASSERT_TRUE(dump_frame(source, journal, kFirstScriptFrame + 55, image));
    EXPECT_EQ(frame_checksum(image), 11254278209861160675ull);
}
