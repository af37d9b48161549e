// vt_demo_preview: writes the demo's drawn pictures as PNG files for looking at,
// transparent parts over a grey checkerboard, with every tenth frame of the movie.
//
//   vt_demo_preview OUT_FOLDER
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/plat_headless_device.h"
#include "vt_demo_characters.h"
#include "vt_demo_scenes.h"
#include "vt_demo_screens.h"
#include "vt_demo_sheets.h"
#include "vt_ending_content.h"
#include "vt_fireworks.h"
#include "vt_particle_sheet.h"
#include "vt_tool_options.h"

namespace {

const char kUsage[] =
    "usage: vt_demo_preview OUT_FOLDER\n"
    "writes the demo's drawn pictures as PNG files named by their picture numbers,\n"
    "transparent parts over a grey checkerboard, and every tenth frame of the movie.\n";

// Puts each RGBA pixel over an 8x8-pixel checkerboard of greys 160 and 96, packs the result as
// opaque ARGB, and returns whatever headless_write_png reports for FOLDER/NAME.png; it reads
// image.rgba as width times height groups of four bytes.
bool write(const std::filesystem::path& folder, const std::string& name, const vt_tools::RgbaImage& image) {
    std::vector<u32> argb(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    for (size_t i = 0; i < argb.size(); ++i) {
        const u8* p = &image.rgba[i * 4];
        const int x = static_cast<int>(i % static_cast<size_t>(image.width)), y = static_cast<int>(i / static_cast<size_t>(image.width));
        // The square's colour follows the parity of x/8 + y/8: pixel (3,3) gives 0+0, even, so
        // 160; pixel (9,3) gives 1+0, odd, so 96.
        const int ground = ((x / 8 + y / 8) % 2 != 0) ? 96 : 160;
        u32 c = 0;
        // R, G and B are blended in turn and shifted up, so R ends in bits 16-23; for a channel of
        // 255 at alpha 128 over 160: (255*128 + 160*127) / 255 = 52960 / 255 = 207 after integer
        // division.
        for (int k = 0; k < 3; ++k) c = c << 8 | static_cast<u32>((p[k] * p[3] + ground * (255 - p[3])) / 255);
        // Alpha is forced to 255 because the ground is already mixed into the colour.
        argb[i] = 0xFF000000u | c;
    }
    return headless_write_png((folder / (name + ".png")).string(), argb.data(), image.width, image.height);
}

}  // namespace

int main(int argc, char** argv) {
    int exit_code = 0;
    if (vt_answer_options(argc, argv, {}, "vt_demo_preview", kUsage, exit_code)) return exit_code;
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    using namespace vt_tools;
    // The && chain stops at the first failed write, and the file names are the picture numbers.
    bool ok = write(folder, "30001", demo_interface_sheet_image()) && write(folder, "30002", demo_save_sheet_image()) &&
              write(folder, "30003", demo_menu_sheet_image()) && write(folder, "30007", demo_title_picture(true)) && write(folder, "30008", demo_title_item_sheet()) &&
              write(folder, "30010", demo_logo_image()) && write(folder, "30021", demo_music_strip()) &&
              write(folder, "30024", demo_gallery_sheet()) && write(folder, "30025", demo_thumbnail_sheet(30025));
    // ok && write(...) skips the remaining writes once one has failed, though the loop itself
    // still runs through every number.
    for (int n : {kBgTown, kBgLighthouseIn, kBgNightBeach, kBgShrine, kBgShop, kBgLighthouseOut, kBgStorm, kBgBeachDay, kBgLampRoom, kBgCapeAutumn, kBgLighthouseDay, kEventMusicBox,
                  kEventFestival, kEventLanterns, kEventYearLater})
        ok = ok && write(folder, std::to_string(n), demo_scene_image(n));
    for (int n : {kCharMio, kCharMioSmile, kCharSota, kCharToko}) ok = ok && write(folder, std::to_string(n), demo_character_picture(n));
    ok = ok && write(folder, "30070", particle_sheet_image());
    for (int i = 0; i < kSlideshowPictures; ++i) ok = ok && write(folder, std::to_string(kSlideshowFirstPicture + i), slideshow_image(i));
    // Frames 0, 10, 20 and on below kFireworksFrames are drawn at 640x480 and named movie_N.
    for (int n = 0; n < kFireworksFrames; n += 10) ok = ok && write(folder, "movie_" + std::to_string(n), fireworks_picture(n, 640, 480));
    // One message covers any failed write, since only the combined flag is kept.
    if (!ok) {
        std::fprintf(stderr, "vt_demo_preview: cannot write into %s\n", folder.string().c_str());
        return 1;
    }
    return 0;
}
