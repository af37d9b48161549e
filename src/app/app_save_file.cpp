// Save files: slot paths, saving, loading and reading a slot for the save list.
#include "app/app_save_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/app_system_file.h"
#include "plat_file.h"
#include "plat_log.h"
#include "plat_thread.h"
#include "ui/ui_history.h"

// Shared by saving and loading; game thread only, never reset.
SaveRecord g_save_record;

namespace {

bool slot_in_range(int slot) { return slot >= 0 && slot < kSaveSlotCount; }

void stamp_saved_time(GameState& state) {
    PlatLocalTime now = plat_local_time();
    state.saved_time[0] = static_cast<u8>(now.year % 256);
    state.saved_time[1] = static_cast<u8>(now.month);
    state.saved_time[2] = static_cast<u8>(now.day);
    state.saved_time[3] = static_cast<u8>(now.hour);
    state.saved_time[4] = static_cast<u8>(now.minute);
    state.saved_time[5] = static_cast<u8>(now.second);
}

}  // namespace

int app_build_save_path(char* path, int capacity, int file_number, int* folder_error) {
    if (folder_error != nullptr) *folder_error = 0;
    if (path == nullptr || capacity <= 0) return -1;
    std::string full = plat_game_folder();
    if (full.empty() || full.back() != '/') full += '/';
    full += "save";
    std::string folder = full;
    char name[32];
    std::snprintf(name, sizeof name, "/save%02d.bin", file_number);
    full += name;
    if (full.size() + 1 > static_cast<size_t>(capacity)) return -1;

    // A failure shows up when the file is used; its cause is kept for the line that says so.
    if (!plat_file_exists(folder)) plat_make_directory(folder, folder_error);
    std::memcpy(path, full.c_str(), full.size() + 1);
    return 0;
}

bool app_write_save_file(int file_number, const void* data, size_t count, const char* consequence) {
    char path[kSavePathCapacity];
    int folder_error = 0;
    if (app_build_save_path(path, sizeof path, file_number, &folder_error) != 0) return false;
    // Written beside the old file and renamed over it: a failed write leaves the file as it was.
    int error = 0;
    if (plat_write_file_atomic(path, data, count, &error)) return true;
    // A save folder that could not be made is why the write found none: name what kept it from being made.
    const char* cause = plat_write_error_words(folder_error != 0 ? folder_error : error);
    switch (plat_write_block(path)) {
        case PlatWriteBlock::path_is_folder: cause = "it is a folder"; break;
        case PlatWriteBlock::folder_is_file: cause = "save is a file, not a folder"; break;
        case PlatWriteBlock::none: break;
    }
    // A game folder moved away or deleted while the game runs leaves no place
    // to make the save folder in; the write's own cause would only say that
    // some folder on the way is missing.
    if (!plat_is_directory(plat_game_folder())) cause = "the game folder is gone";
    plat_printf("save/save%02d.bin cannot be written (%s): %s\n", file_number, cause, consequence);
    return false;
}

int app_write_save_slot(int slot) {
    if (!slot_in_range(slot)) return -1;
    stamp_saved_time(g_game_state);

    char text[kSaveTextBytes] = {};
    int is_name = ui_last_history_text(text, sizeof text);
    text[kSaveTextBytes - 1] = 0;
    if (text[0] == 0) is_name = 0;

    std::memset(&g_save_record, 0, sizeof g_save_record);
    std::memcpy(&g_save_record.game_state, &g_game_state, sizeof g_game_state);
    std::memcpy(g_save_record.text, text, std::strlen(text) + 1);
    g_save_record.text_is_name = static_cast<u8>(is_name);

    if (!app_write_save_file(slot + 1, &g_save_record, sizeof g_save_record, "the game is not saved")) return -1;
    g_config_record.last_save_slot = slot;
    return 0;
}

int app_load_save_slot(int slot) {
    if (!slot_in_range(slot)) return -1;
    char path[kSavePathCapacity];
    if (app_build_save_path(path, sizeof path, slot + 1) != 0) return -1;
    PlatFile* file = plat_file_open(path, PlatOpen::read);
    if (file == nullptr) return -1;
    // Only a whole record loads: a truncated or padded file would mix old and new state.
    bool ok = plat_file_size(file) == static_cast<s64>(sizeof g_save_record) &&
              plat_file_read(file, &g_save_record, sizeof g_save_record);
    plat_file_close(file);
    if (!ok) return -1;
    std::memcpy(&g_game_state, &g_save_record.game_state, sizeof g_game_state);
    return 0;
}

int app_read_save_slot_head(int slot, void* buffer, int count) {
    if (!slot_in_range(slot) || buffer == nullptr || count < 0) return -1;
    char path[kSavePathCapacity];
    if (app_build_save_path(path, sizeof path, slot + 1) != 0) return -1;
    PlatFile* file = plat_file_open(path, PlatOpen::read);
    if (file == nullptr) return -1;
    // A short file gives what it holds: it is still a used slot, never one to overwrite unasked.
    const s64 read = plat_file_read_some(file, buffer, static_cast<size_t>(count));
    plat_file_close(file);
    return read >= 0 ? 0 : -1;
}
