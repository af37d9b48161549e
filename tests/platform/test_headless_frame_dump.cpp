// Frame dumps of the headless runner: --dump-frame N:FILE and the PNG writer.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "testing/plat_headless_device.h"
#include "support/run_process.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Prefixes the name with vt_dump_ and asks fresh_temp_folder for the folder this test writes into.
fs::path make_folder(const std::string& name) { return fresh_temp_folder("vt_dump_" + name); }

// Reads an 8-bit RGB PNG back into 0xFFRRGGBB pixels.
bool read_png(const fs::path& path, int& width, int& height, std::vector<u32>& out) {
    // The simplified libpng API needs a zeroed png_image with its version set before the read can
    // begin.
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Asking for PNG_FORMAT_RGB makes libpng hand back three bytes per pixel, whatever the file
    // stores, so the loop below can step by 3.
    image.format = PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE depends on the format, so the format is set before the buffer is sized.
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    out.clear();
    // Each group of three bytes becomes one pixel with alpha forced to FF. For example, bytes 12
    // 34 56 give 0xFF123456. The i + 2 bound skips a trailing partial group.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        out.push_back(0xFF000000u | static_cast<u32>(rgb[i]) << 16 | static_cast<u32>(rgb[i + 1]) << 8 | rgb[i + 2]);
    return true;
}

TEST(HeadlessFrameDump, PngKeepsEveryPixelExactly) {
    fs::path dir = make_folder("png");
    // The six pixels form a 3x2 frame, row by row. The fourth has alpha 0x80, so the test shows
    // whether the writer keeps alpha.
    const u32 frame[6] = {0xFF000000u, 0xFFFFFFFFu, 0xFF123456u, 0x80ABCDEFu, 0xFF010203u, 0xFFFF0000u};
    ASSERT_TRUE(headless_write_png((dir / "f.png").string(), frame, 3, 2));
    int w = 0, h = 0;
    std::vector<u32> back;
    ASSERT_TRUE(read_png(dir / "f.png", w, h, back));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    std::vector<u32> want(frame, frame + 6);
    want[3] |= 0xFF000000u;  // the frame keeps no alpha
    EXPECT_EQ(back, want);
    // When the target folder does not exist, the writer returns false instead of making the
    // folder.
    EXPECT_FALSE(headless_write_png((dir / "missing" / "f.png").string(), frame, 3, 2));
}

TEST(HeadlessFrameDump, RunnerWritesTheFramesOfTheGivenSteps) {
    fs::path dir = make_folder("run");
    std::string runner = shell_quote(VT_HEADLESS_EXE);
    // With 5 frames run, the dumps at frames 2 and 4 are reached, but frame 40 never is.
    ProcessResult r = run_process(runner + " --frames 5 --dump-frame 2:" + shell_quote((dir / "a.png").string()) +
                                      " --dump-frame 4:" + shell_quote((dir / "b.png").string()) +
                                      " --dump-frame 40:" + shell_quote((dir / "c.png").string()) + " " +
                                      shell_quote(dir.string()),
                                  true);
    // A dump of a frame that never came still ends with exit code 0, and only the message checked
    // below reports it.
    EXPECT_EQ(r.exit_code, 0) << r.output;
    for (const char* name : {"a.png", "b.png"}) {
        int w = 0, h = 0;
        std::vector<u32> pixels;
        ASSERT_TRUE(read_png(dir / name, w, h, pixels)) << name;
        // Each dump holds the full 640x480 frame.
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
    }
    EXPECT_FALSE(fs::exists(dir / "c.png"));
    EXPECT_NE(r.output.find("frame 40 was not presented"), std::string::npos) << r.output;
}

// Under a file-size limit of 0 every write fails: the frame is shown, and the
// runner says its file could not be written (not that the frame never came).
TEST(HeadlessFrameDump, RunnerSaysAFrameShownButNotWrittenCouldNotBeWritten) {
    fs::path dir = make_folder("limit");
    ProcessResult r = run_process("ulimit -f 0 && " + shell_quote(VT_HEADLESS_EXE) + " --frames 3 --dump-frame 2:" +
                                      shell_quote((dir / "a.png").string()) + " " + shell_quote(dir.string()),
                                  true);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("frame 2 was shown, but " + (dir / "a.png").string() + " could not be written: "),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("was not presented"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir / "a.png")) << "no part of the file is left";
}

TEST(HeadlessFrameDump, RunnerRejectsMalformedDumps) {
    fs::path dir = make_folder("bad");
    std::string runner = shell_quote(VT_HEADLESS_EXE);
    // The malformed dumps are frame 0, no colon, no file name, no frame number, a negative frame
    // and trailing non-digits. Each one must end the runner with exit code 2.
    for (const char* arg : {"0:x.png", "x.png", "3:", ":x.png", "-1:x.png", "2x:x.png"}) {
        ProcessResult r = run_process(runner + " --dump-frame " + arg + " " + shell_quote(dir.string()), true);
        EXPECT_EQ(r.exit_code, 2) << arg << "\n" << r.output;
    }
}

}  // namespace
