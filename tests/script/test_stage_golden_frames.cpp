// Golden frames of the stage through the headless runner: every background
// transition mid-way, an overlay coming in through its mask, a character
// crossfading in, and a character over a background with a colour filter,
// each pinned by a checksum of the dumped picture.
//
// The content is the test's own: two patterned backgrounds, a character, an
// overlay, and blank system and title pictures. A journal picks
// "new game" on the title; the frames are counted from the first frame that
// shows the script's opening background, so the length of the logo and the
// title does not move them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/run_process.h"
#include "support/temp_folder.h"
#include "vt_asm.h"
#include "vt_picture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBackgroundA = 300;  // TX, kind 4
constexpr int kBackgroundB = 301;  // TIM2, RGB
constexpr int kCharacter = 400;    // TX, kind 4
constexpr int kOverlay = 60000;    // TX, kind 1

// Background B shown at once marks the script's first frame. A short wait after each
// transition keeps the transitions apart.
constexpr char kScene[] = R"(
bg 301
wait 100
bg 300, sel 200, 1000
wait 100
bg 301, sel 207, 1000
wait 100
bg 300, sel 208, 1000
wait 100
bg 301, sel 209, 1000
wait 100
bg 300, sel 210, 1000
wait 100
bg 301, sel 230, 1000
wait 100
bg 300, sel 231, 1000
wait 100
bg 301, sel 232, 1000
wait 100
bg 300, sel 233, 1000
wait 100
bg 301, sel 234, 1000
wait 100
bg 300, sel 235, 1000
wait 100
bg 301, sel 236, 1000
wait 100
bg 300, sel 237, 1000
wait 100
screen_effect 224, 1, 1000
wait 100
screen_effect 225, 1, 17
bg 300
char2_w384 400, 0, 0, sel 200, 1000
wait 1000
filter_grey
bg 300
char1_w384 400, 0, 0
wait 1000
end
)";

// The pointer rests on the title's first item ("new game"); Enter comes once the menu is up.
constexpr int kEnterFrame = 700;
constexpr char kJournal[] = "1 move 320 350\n700 key down RETURN\n702 key up RETURN\n";
// The title's fade to black and the start of the game end within this many frames of Enter.
constexpr int kStartSearchFrames = 150;

void write_file(const fs::path& path, const std::vector<u8>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
}

void write_picture(const fs::path& dir, int number, const std::vector<u8>& bytes) {
    ASSERT_FALSE(bytes.empty()) << "picture " << number;
    char name[32];
    std::snprintf(name, sizeof name, "VIS%05d.TM2", number);
    write_file(dir / "data" / "VIS" / name, bytes);
}

vt_tools::RgbaImage blank_image(int w, int h) {
    vt_tools::RgbaImage image;
    image.width = w;
    image.height = h;
    image.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    return image;
}

void put(vt_tools::RgbaImage& image, int x, int y, std::array<u8, 4> rgba) {
    u8* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
    for (int i = 0; i < 4; ++i) p[i] = rgba[i];
}

// Blue, brightening from left to right, with a white grid of 80-pixel cells and a
// yellow diagonal: a wipe or a bar shows where it has reached.
vt_tools::RgbaImage background_a() {
    vt_tools::RgbaImage image = blank_image(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            std::array<u8, 4> c = {30, static_cast<u8>(40 + x / 8), static_cast<u8>(120 + x / 5), 255};
            if (x % 80 < 3 || y % 80 < 3) c = {235, 235, 235, 255};
            if ((x - y + 640) % 160 < 12) c = {250, 220, 40, 255};
            put(image, x, y, c);
        }
    return image;
}

// Dark red to orange from top to bottom, in a checkerboard of 40-pixel squares.
vt_tools::RgbaImage background_b() {
    vt_tools::RgbaImage image = blank_image(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool dark = ((x / 40) + (y / 40)) % 2 == 0;
            const u8 green = static_cast<u8>(20 + y / 3);
            put(image, x, y, dark ? std::array<u8, 4>{150, green, 20, 255} : std::array<u8, 4>{230, green, 60, 255});
        }
    return image;
}

// A green figure (a head over a body) on a transparent 384 x 480 picture, the rim of
// its head half transparent.
vt_tools::RgbaImage character_picture() {
    vt_tools::RgbaImage image = blank_image(384, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 384; ++x) {
            const int hx = x - 192, hy = y - 120;
            const int bx = x - 192, by = y - 420;
            const int head = hx * hx + hy * hy;  // radius 80
            const bool body = 250LL * 250 * bx * bx + 150LL * 150 * by * by < 150LL * 150 * 250 * 250;  // 150 x 250
            if (head < 76 * 76 || body) put(image, x, y, {60, 190, 90, 255});
            else if (head < 80 * 80) put(image, x, y, {60, 190, 90, 128});
        }
    return image;
}

// An overlay of 3 x 2 kind-1 tiles: one colour whose palette alpha rises from left to right,
// so that the mask brings it in as a wipe.
std::vector<u8> overlay_picture() {
    vt_tools::RgbaImage image = blank_image(768, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 768; ++x) put(image, x, y, {240, 240, 255, static_cast<u8>(x / 3)});
    return vt_tools::encode_tx(image, 1);
}

fs::path stage_content_folder() {
    const fs::path dir = fresh_temp_folder("vt_stage_golden");
    // The system sheets, the title's pictures and the logo, blank, so that no load fails.
    std::vector<u8> blank = vt_tools::encode_tx(blank_image(16, 16), 4);
    for (int number : {30001, 30002, 30003, 30005, 30006, 30007, 30008, 30010}) write_picture(dir, number, blank);
    write_picture(dir, kBackgroundA, vt_tools::encode_tx(background_a(), 4));
    write_picture(dir, kBackgroundB, vt_tools::encode_tim2(background_b(), 2));
    write_picture(dir, kCharacter, vt_tools::encode_tx(character_picture(), 4));
    write_picture(dir, kOverlay, overlay_picture());
    std::map<int, std::vector<u8>> scripts;
    std::string error;
    EXPECT_TRUE(vt_assemble_scripts({{1, kScene}}, scripts, error)) << error;
    write_file(dir / "data" / "TAK" / "TAK00001.BIN", scripts[1]);
    write_text(dir / "journal.txt", kJournal);
    return dir;
}

// FNV-1a over the picture's RGB bytes.
u32 checksum(const vt_tools::RgbaImage& image) {
    u32 h = 2166136261u;
    for (size_t i = 0; i < image.rgba.size(); ++i) {
        if (i % 4 == 3) continue;
        h = (h ^ image.rgba[i]) * 16777619u;
    }
    return h;
}

bool same_rgb(const vt_tools::RgbaImage& a, const vt_tools::RgbaImage& b) {
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return false;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        if (i % 4 != 3 && a.rgba[i] != b.rgba[i]) return false;
    return true;
}

fs::path frame_path(const fs::path& dir, u32 frame) { return dir / ("f" + std::to_string(frame) + ".png"); }

// Runs the program over the folder for frames steps, writing the frames asked for.
ProcessResult run_dumping(const fs::path& dir, u32 frames, const std::vector<u32>& dumps) {
    std::string command = shell_quote(VT_HEADLESS_EXE) + " --frames " + std::to_string(frames) + " --journal " +
                          shell_quote((dir / "journal.txt").string());
    for (u32 frame : dumps) command += " --dump-frame " + std::to_string(frame) + ":" + shell_quote(frame_path(dir, frame).string());
    return run_process(command + " " + shell_quote(dir.string()), true);
}

bool read_frame(const fs::path& dir, u32 frame, vt_tools::RgbaImage& image) {
    std::string error;
    return vt_tools::read_png(frame_path(dir, frame).string(), image, error);
}

// The first frame after Enter that shows background B as it stands: the script's first
// frame. 0 when none does.
u32 find_script_start(const fs::path& dir) {
    std::vector<u32> dumps;
    for (u32 frame = kEnterFrame; frame < kEnterFrame + kStartSearchFrames; ++frame) dumps.push_back(frame);
    ProcessResult run = run_dumping(dir, kEnterFrame + kStartSearchFrames, dumps);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const vt_tools::RgbaImage wanted = background_b();
    for (u32 frame : dumps) {
        vt_tools::RgbaImage image;
        if (read_frame(dir, frame, image) && same_rgb(image, wanted)) return frame;
    }
    return 0;
}

struct Golden {
    u32 offset;  // frames after the script's first frame
    const char* what;
    u32 checksum;
};

}  // namespace

TEST(StageGoldenFrames, TransitionsMidWayAndAFilteredScene) {
    const Golden goldens[] = {
        {22, "crossfade (200)", 2437374038u},
        {108, "wipe from the left (207)", 3573208159u},
        {179, "wipe from the right (208)", 1322305377u},
        {248, "wipe from the top (209)", 2592609512u},
        {315, "wipe from the bottom (210)", 3879792527u},
        {368, "blinds, vertical bars, pitch 16 (230)", 1705301309u},
        {407, "blinds, horizontal bars, pitch 16 (231)", 3409273709u},
        {446, "blinds, vertical bars, pitch 32 (232)", 128821517u},
        {485, "blinds, horizontal bars, pitch 32 (233)", 2242601037u},
        {553, "strips, pattern 0 (234)", 3265728387u},
        {649, "strips, pattern 1 (235)", 3718966784u},
        {737, "strips, pattern 2 (236)", 1176423197u},
        {818, "strips, pattern 3 (237)", 2124265525u},
        {895, "overlay through its mask (224)", 540714591u},
        {948, "character crossfading in", 1508713051u},
        {1020, "character over a grey background", 134767013u},
    };
    fs::path dir = stage_content_folder();
    const u32 start = find_script_start(dir);
    ASSERT_NE(start, 0u) << "no frame within " << kStartSearchFrames << " frames of Enter shows the script's first background";

    // The second run shows the same first frame, and the frame before it is still the title's.
    std::vector<u32> dumps = {start - 1, start};
    for (const Golden& g : goldens) dumps.push_back(start + g.offset);
    ProcessResult run = run_dumping(dir, dumps.back() + 10, dumps);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.output.find("VIS ERROR"), std::string::npos) << run.output;
    vt_tools::RgbaImage before, first;
    ASSERT_TRUE(read_frame(dir, start - 1, before));
    ASSERT_TRUE(read_frame(dir, start, first));
    EXPECT_FALSE(same_rgb(before, background_b()));
    EXPECT_TRUE(same_rgb(first, background_b()));
    for (const Golden& g : goldens) {
        vt_tools::RgbaImage image;
        ASSERT_TRUE(read_frame(dir, start + g.offset, image)) << g.what;
        EXPECT_EQ(checksum(image), g.checksum) << g.what << " at frame " << g.offset << " of the script";
    }
}
