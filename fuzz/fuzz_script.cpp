// Script byte code: any bytes as script 1, run by the interpreter on the
// headless backend from a new game for a frame budget, over the demo content
// (its other scripts are reached by calls and jumps, its pictures and sounds by
// the commands). Every fault the interpreter meets must stop it with a
// diagnostic, never touch memory outside the script or the game records.
#include <cstdlib>

#include "fuzz_game_thread.h"
#include "plat_file.h"

namespace {
constexpr u32 kFrameBudget = 90;  // 1.5 s of play
constexpr const char* kScriptPath = "data/TAK/TAK00001.BIN";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vt_fuzz::start_game_backend("script", kFrameBudget, {"TAK"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    if (size > 1u << 16) return -1;
    if (!plat_write_all(kScriptPath, data, size)) std::abort();
    vt_fuzz::run_game_thread([] {
        vm_reset_game();  // loads script 1
        vm_run_units();
    });
    return 0;
}
