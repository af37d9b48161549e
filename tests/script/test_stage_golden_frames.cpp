// Golden frames of the stage through the headless runner: every background
// transition mid-way, an overlay coming in through its mask, a character
// crossfading in, and a character over a background with a colour filter,
// each pinned by a checksum of the dumped picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/run_process.h"
#include "vt_asm.h"
#include "vt_demo_pictures.h"
#include "vt_picture.h"

namespace fs = std::filesystem;

namespace {

// Demo pictures: background 300 (TX), background 301 (TIM2), character 400 (TX with ANM).
// A short wait after each transition keeps the transitions apart in the frame count. The
// first command steps frames, not time: the run may have waited for the glyph cache
// just before, and a timed wait right after that would take one frame more.
constexpr char kScene[] = R"(
bg 300, sel 200, 17
wait 100
bg 301, sel 200, 1000
wait 100
bg 300, sel 207, 1000
wait 100
bg 301, sel 208, 1000
wait 100
bg 300, sel 209, 1000
wait 100
bg 301, sel 210, 1000
wait 100
bg 300, sel 230, 1000
wait 100
bg 301, sel 231, 1000
wait 100
bg 300, sel 232, 1000
wait 100
bg 301, sel 233, 1000
wait 100
bg 300, sel 234, 1000
wait 100
bg 301, sel 235, 1000
wait 100
bg 300, sel 236, 1000
wait 100
bg 301, sel 237, 1000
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

void write_file(const fs::path& path, const std::vector<u8>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An overlay of 3 x 2 kind-1 tiles: one colour whose palette alpha rises from left to right,
// so that the mask brings it in as a wipe.
std::vector<u8> overlay_picture() {
    vt_tools::RgbaImage image;
    image.width = 768;
    image.height = 512;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 768; ++x) image.rgba.insert(image.rgba.end(), {240, 240, 255, static_cast<u8>(x / 3)});
    return vt_tools::encode_tx(image, 1);
}

fs::path stage_content_folder() {
    fs::path dir = fs::path(testing::TempDir()) / ("vt_stage_golden_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::vector<PackEntry> entries;
    std::vector<vt_tools::LooseFile> loose;
    vt_tools::demo_pictures(entries, loose);
    for (const PackEntry& e : entries) {
        char name[32];
        std::snprintf(name, sizeof name, "VIS%05d.TM2", e.number);
        write_file(dir / "data" / "VIS" / name, e.data);
    }
    for (const vt_tools::LooseFile& f : loose) write_file(dir / f.path, f.data);
    write_file(dir / "data" / "VIS" / "VIS60000.TM2", overlay_picture());
    std::map<int, std::vector<u8>> scripts;
    std::string error;
    EXPECT_TRUE(vt_assemble_scripts({{1, kScene}}, scripts, error)) << error;
    write_file(dir / "data" / "TAK" / "TAK00001.BIN", scripts[1]);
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

struct Golden {
    u32 frame;  // frame step of the run, counted from 1: the opening logo takes steps 1-306
    const char* what;
    u32 checksum;
};

}  // namespace

TEST(StageGoldenFrames, TransitionsMidWayAndAFilteredScene) {
    const Golden goldens[] = {
        {331, "crossfade (200)", 583086201u},
        {417, "wipe from the left (207)", 2935776396u},
        {488, "wipe from the right (208)", 4170801150u},
        {557, "wipe from the top (209)", 408589052u},
        {624, "wipe from the bottom (210)", 671879548u},
        {676, "blinds, vertical bars, pitch 16 (230)", 1273188545u},
        {715, "blinds, horizontal bars, pitch 16 (231)", 3602153625u},
        {754, "blinds, vertical bars, pitch 32 (232)", 2387757350u},
        {793, "blinds, horizontal bars, pitch 32 (233)", 2549059604u},
        {862, "strips, pattern 0 (234)", 2945345004u},
        {958, "strips, pattern 1 (235)", 2928886680u},
        {1046, "strips, pattern 2 (236)", 561782236u},
        {1127, "strips, pattern 3 (237)", 167443455u},
        {1204, "overlay through its mask (224)", 3366573272u},
        {1257, "character crossfading in", 986358072u},
        {1332, "character over a grey background", 2168846711u},
    };
    fs::path dir = stage_content_folder();
    std::string command = shell_quote(VT_HEADLESS_EXE) + " --frames 1342";
    for (const Golden& g : goldens)
        command += " --dump-frame " + std::to_string(g.frame) + ":" +
                   shell_quote((dir / ("f" + std::to_string(g.frame) + ".png")).string());
    ProcessResult run = run_process(command + " " + shell_quote(dir.string()), true);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.output.find("VIS ERROR"), std::string::npos) << run.output;
    for (const Golden& g : goldens) {
        vt_tools::RgbaImage image;
        std::string error;
        ASSERT_TRUE(vt_tools::read_png((dir / ("f" + std::to_string(g.frame) + ".png")).string(), image, error))
            << g.what << ": " << error;
        EXPECT_EQ(checksum(image), g.checksum) << g.what << " at frame " << g.frame;
    }
    if (!HasFailure()) fs::remove_all(dir);
}
