// The system file: any bytes load into settings whose options stay in their ranges,
// and writing them back and reading again gives the same records.
#include <cstdlib>
#include <cstring>

#include "app/app_save_file.h"
#include "app/app_system_file.h"
#include "fuzz_support.h"

namespace {
// The system file's path, built once with index 0; every input is written there and read back from
// it.
char g_path[kSavePathCapacity];
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vt_fuzz::silence_stdout();
    vt_fuzz::make_game_folder("system_file");
    if (app_build_save_path(g_path, sizeof g_path, 0) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    // Up to three times the file's size, so short, exact and overlong files are all tried.
    if (size > 3 * kSystemFileBytes) return -1;
    if (!plat_write_all(g_path, data, size)) std::abort();
    // Each run starts from the same settings, so no earlier input's values carry into this read.
    app_reset_settings();
    std::memset(&g_system_record, 0, sizeof g_system_record);
    app_apply_system_defaults();
    if (app_read_system_file() != 0) std::abort();
    const SystemRecord& r = g_system_record;
    if (r.text_delay > 2 || r.auto_wait > 2 || r.window_alpha < 55 || r.window_alpha > 255 || r.page_alpha > 255 ||
        r.bgm_volume > 127 || r.se_volume > 127 || r.voice_volume > 127)
        std::abort();
    // The loaded step fields index the table; volatile keeps the reads, so an index past its end
    // is reported.
    volatile u16 step = g_volume_steps[r.bgm_step] + g_volume_steps[r.se_step] + g_volume_steps[r.voice_step];
    (void)step;

    // Copies from the first read, compared after a write and second read.
    const ConfigRecord config = g_config_record;
    const SystemRecord system = g_system_record;
    if (app_write_system_file() != 0 || app_read_system_file() != 0) std::abort();
    if (std::memcmp(&config, &g_config_record, sizeof config) != 0 ||
        std::memcmp(&system, &g_system_record, sizeof system) != 0)
        std::abort();
    return 0;
}
