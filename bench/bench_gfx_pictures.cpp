// Loading a 3 x 2-tile kind-4 TX picture (1.5 MB, LZS-compressed in VISUAL.PAC) into
// a picture slot: archive read, LZS decode, checks, six tile uploads (goal: under 5 ms).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/arc_content_table.h"
#include "gfx/gfx_device.h"
#include "gfx/gfx_pictures.h"
#include "plat_file.h"
#include "testing/plat_headless.h"
#include "testing/plat_headless_device.h"
#include "vt_pack.h"
#include "vt_picture.h"

namespace {

// A 640 x 480 scene: a vertical gradient sky, flat ground and a disc.
vt_tools::RgbaImage scene() {
    vt_tools::RgbaImage image;
    image.width = 640;
    image.height = 480;
    image.rgba.resize(640 * 480 * 4);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // Pixels are row-major with 4 bytes each: (x = 1, y = 2) starts at (2 × 640 + 1) × 4 =
            // 5124.
            u8* p = &image.rgba[(static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 4];
            // The disc has radius 60 and is centred at (400, 150); it overrides both sky and
            // ground.
            bool disc = (x - 400) * (x - 400) + (y - 150) * (y - 150) < 60 * 60;
            // Above y = 320 the channels follow y: red runs from 40 at y = 0 to 119 at y = 319;
            // below that the ground is flat.
            p[0] = static_cast<u8>(disc ? 250 : y < 320 ? 40 + y / 4 : 60);
            p[1] = static_cast<u8>(disc ? 220 : y < 320 ? 80 + y / 3 : 120);
            p[2] = static_cast<u8>(disc ? 120 : y < 320 ? 200 : 50);
            p[3] = 255;
        }
    return image;
}

void BM_PictureLoadTx(benchmark::State& state) {
    // The process id in the folder name keeps concurrent runs from sharing files.
    std::string folder = std::filesystem::temp_directory_path() / ("vt_bench_pictures_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::string error;
    // The single entry is number 1000, which gfx_load_picture(4, 1000) reads back below.
    std::vector<PackEntry> entries{{1, 1000, vt_tools::encode_tx(scene(), 4), true}};
    if (!vt_write_content(folder, entries, nullptr, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    plat_set_game_folder(folder);
    // The content table is reset after the folder changes, so no table cached from another folder
    // is used.
    arc_reset_content_table();
    headless_configure(HeadlessConfig{});
    headless_configure_device(HeadlessDeviceConfig{});
    gfx_init_direct3d();
    gfx_clear_picture_slots();
    for (auto _ : state) {
        // Every iteration loads the same entry into slot 4 again, so each pass repeats the full
        // archive read, decode and upload.
        gfx_load_picture(4, 1000);
        // Index 5 is the sixth tile of the 3 × 2 picture.
        benchmark::DoNotOptimize(g_picture_slots[4].pending.tiles[5]);
    }
    // Teardown runs in reverse order of setup, and the temporary folder is removed last.
    gfx_release_picture_textures();
    gfx_release_direct3d();
    arc_reset_content_table();
    plat_set_game_folder("");
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PictureLoadTx)->Unit(benchmark::kMillisecond);

}  // namespace
