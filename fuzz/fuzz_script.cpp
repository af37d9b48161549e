// Script byte code: any bytes as the first scenario run through the interpreter on
// the headless backend for a fixed frame budget, then the program quits in order.
// Every fault the interpreter meets must stop it with a diagnostic, never touch
// memory outside the script or the game records.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app_main.h"
#include "fuzz_support.h"
#include "plat_file.h"
#include "script/vm_interp.h"
#include "testing/plat_headless.h"

namespace {
constexpr u32 kFrameBudget = 90;  // 1.5 s of play
constexpr const char* kScriptPath = "data/TAK/TAK00001.BIN";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vt_fuzz::silence_stdout();
    std::string folder = vt_fuzz::make_game_folder("script");
    plat_make_directory("data");
    plat_make_directory("data/TAK");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    if (size > 1u << 16) return -1;
    if (!plat_write_all(kScriptPath, data, size)) std::abort();
    HeadlessConfig config;
    config.frame_limit = kFrameBudget;
    config.capture_sound = false;
    headless_configure(config);
    g_logo_shown = 1;  // the logo's frames would leave none for the script
    app_run();
    return 0;
}
