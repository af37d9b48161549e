// Save files: any bytes as a slot either load whole into the game record or leave
// it untouched, and the save list's head read never reads past the file.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/app_save_file.h"
#include "fuzz_support.h"
#include "script/vm_game_state.h"

namespace {
char g_path[kSavePathCapacity];
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vt_fuzz::silence_stdout();
    vt_fuzz::make_game_folder("save");
    if (app_build_save_path(g_path, sizeof g_path, 1) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    if (size > 2 * sizeof(SaveRecord)) return -1;
    if (!plat_write_all(g_path, data, size)) std::abort();
    std::memset(&g_game_state, 0xA5, sizeof g_game_state);
    const GameState before = g_game_state;
    const int loaded = app_load_save_slot(0);
    if (loaded == 0) {
        if (size != sizeof(SaveRecord) ||
            std::memcmp(&g_game_state, data + offsetof(SaveRecord, game_state), sizeof g_game_state) != 0)
            std::abort();
    } else if (std::memcmp(&g_game_state, &before, sizeof before) != 0) {
        std::abort();
    }
    std::vector<u8> head(offsetof(SaveRecord, game_state) + sizeof(GameState::saved_time) + 64);
    const int read = app_read_save_slot_head(0, head.data(), static_cast<int>(head.size()));
    if (read != 0) std::abort();  // any file that can be read is a used slot, however long
    return 0;
}
