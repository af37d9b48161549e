// The system file: the settings records, their defaults, and reading and writing them.
#include "app/app_system_file.h"

#include <atomic>
#include <cstring>

#include "app/app_save_file.h"
#include "plat_file.h"

// Live for the whole run (see the header).
ConfigRecord g_config_record;
// Starts as zeros in static storage, so the read and gallery marks and the system variables are
// all clear until the file is read.
SystemRecord g_system_record;

// Indexed by the bgm_step, se_step and voice_step fields, which are kept within 0-4; the default
// step 4 gives 127, the top of the volume range.
const u16 g_volume_steps[kVolumeStepCount] = {0, 70, 90, 110, 127};

namespace {

// Set by the game thread, read by the window thread (also from the lost-display end).
std::atomic<bool> g_system_data_loaded{false};

// File number 0 becomes "save00.bin" in the save folder, ahead of the slot files 01-45.
constexpr int kSystemFileNumber = 0;

// A stored option outside what the program ever writes is replaced by its
// default, so that no later table lookup or level computation leaves its range.
template <typename T>
void keep_in_range(T& field, int low, int high, T fallback) {
    // The comparison is done in int, so a u16 field of 40 checked against window_alpha's 55-255
    // becomes 130.
    if (field < low || field > high) field = fallback;
}

// Only the options and volume steps are checked; the bitmaps, system variables and reserved bytes
// are taken as the file gives them.
void sanitise_options(SystemRecord& r) {
    keep_in_range<u16>(r.text_delay, 0, 2, 1);
    keep_in_range<u8>(r.auto_wait, 0, 2, 1);
    keep_in_range<u8>(r.mark_chosen, 0, 1, 1);
    keep_in_range<u8>(r.mark_read, 0, 1, 1);
    keep_in_range<u8>(r.stop_at_unread, 0, 1, 1);
    keep_in_range<u8>(r.effects_on, 0, 1, 1);
    keep_in_range<u16>(r.window_alpha, 55, 255, 130);
    keep_in_range<u16>(r.page_alpha, 0, 255, 130);
    keep_in_range<u16>(r.se_cut_on_skip, 0, 1, 0);
    keep_in_range<u16>(r.bgm_volume, 0, 127, 127);
    keep_in_range<u16>(r.se_volume, 0, 127, 127);
    keep_in_range<u16>(r.voice_volume, 0, 127, 127);
    keep_in_range<u8>(r.bgm_on, 0, 1, 1);
    keep_in_range<u8>(r.se_on, 0, 1, 1);
    keep_in_range<u8>(r.voice_on, 0, 1, 1);
    keep_in_range<u8>(r.bgm_step, 0, kVolumeStepCount - 1, 4);
    keep_in_range<u8>(r.se_step, 0, kVolumeStepCount - 1, 4);
    keep_in_range<u8>(r.voice_step, 0, kVolumeStepCount - 1, 4);
}

}  // namespace

void app_reset_settings() {
    // Zeroing first leaves every byte defined, padding included, before the non-zero defaults go
    // in.
    std::memset(&g_config_record, 0, sizeof g_config_record);
    g_config_record.windowed = 1;
    g_config_record.window_x = 0;
    g_config_record.window_y = 0;
    g_config_record.movie_mode = 1;
    g_config_record.reserved_16 = 1;
    g_config_record.reserved_20 = 0;
    std::memset(g_config_record.reserved_24, 0xFF, sizeof g_config_record.reserved_24);
    g_config_record.last_save_slot = -1;
}

void app_apply_system_defaults() {
    // These values match the fallbacks in sanitise_options, so a repaired option ends up the same
    // as a fresh one.
    SystemRecord& r = g_system_record;
    r.text_delay = 1;
    r.auto_wait = 1;
    r.mark_chosen = 1;
    r.mark_read = 1;
    r.stop_at_unread = 1;
    r.effects_on = 1;
    r.reserved_7 = 0;
    r.window_alpha = 130;
    r.page_alpha = 130;
    r.se_cut_on_skip = 0;
    r.bgm_volume = 127;
    r.se_volume = 127;
    r.voice_volume = 127;
    r.bgm_on = 1;
    r.se_on = 1;
    r.voice_on = 1;
    r.reserved_8030 = 0;
    r.bgm_step = 4;
    r.se_step = 4;
    r.voice_step = 4;
}

int app_read_system_file() {
    char path[kSavePathCapacity];
    if (app_build_save_path(path, sizeof path, kSystemFileNumber) != 0) return -1;
    PlatFile* file = plat_file_open(path, PlatOpen::read);
    if (file == nullptr) return -1;

    // A short file counts as read: its bytes replace the start of the records.
    u8 bytes[kSystemFileBytes];
    // For example, a 100-byte file fills all 40 bytes of ConfigRecord and the first 60 of
    // SystemRecord, and the rest keeps its current values; an empty file changes nothing and still
    // counts as read.
    s64 got = plat_file_read_some(file, bytes, sizeof bytes);
    plat_file_close(file);
    if (got < 0) return -1;

    size_t n = static_cast<size_t>(got);
    size_t config_bytes = n < sizeof(ConfigRecord) ? n : sizeof(ConfigRecord);
    std::memcpy(&g_config_record, bytes, config_bytes);
    if (n > sizeof(ConfigRecord))
        std::memcpy(&g_system_record, bytes + sizeof(ConfigRecord), n - sizeof(ConfigRecord));
    // Runs after any read, partial or whole, so options left over from memory are checked too.
    sanitise_options(g_system_record);
    return 0;
}

int app_write_system_file() {
    u8 bytes[kSystemFileBytes];
    // The file is the two records back to back, 40 + 8,034 = 8,074 bytes, the same split that
    // app_read_system_file undoes.
    std::memcpy(bytes, &g_config_record, sizeof(ConfigRecord));
    std::memcpy(bytes + sizeof(ConfigRecord), &g_system_record, sizeof(SystemRecord));
    const bool written =
        app_write_save_file(kSystemFileNumber, bytes, sizeof bytes, "the settings and read marks are not saved");
    return written ? 0 : -1;
}

void app_set_seen_bit(u8* bitmap, int capacity_bits, int id) {
    // capacity_bits must not exceed the bitmap's byte count times 8; id 13, for example, is bit 5
    // of byte 1.
    if (id < 0 || id >= capacity_bits) return;
    bitmap[id / 8] = static_cast<u8>(bitmap[id / 8] | (1u << (id % 8)));
}

bool app_test_seen_bit(const u8* bitmap, int capacity_bits, int id) {
    if (id < 0 || id >= capacity_bits) return false;
    return (bitmap[id / 8] >> (id % 8)) & 1u;
}

// The release store pairs with the acquire load, so a thread that sees true also sees the records
// written before it.
void app_mark_system_data_loaded() { g_system_data_loaded.store(true, std::memory_order_release); }
void app_forget_system_data() { g_system_data_loaded.store(false, std::memory_order_release); }
bool app_system_data_loaded() { return g_system_data_loaded.load(std::memory_order_acquire); }
