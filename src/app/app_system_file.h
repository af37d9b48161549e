// The system file: settings, read marks, gallery marks and system variables.
#pragma once

#include <cstddef>

#include "plat_types.h"

// Window and movie settings and the last save slot (the first 40 bytes of the file).
struct ConfigRecord {
    s32 windowed;        // display mode at the last shutdown (1 windowed); every run starts windowed
    s32 window_x;        // window position when quitting was last confirmed
    s32 window_y;
    s32 movie_mode;      // 1 filter graph, 0 video window, other: no movie
    s32 reserved_16;     // stored, not read (default 1)
    s32 reserved_20;     // stored, not read (default 0)
    u8 reserved_24[12];  // stored, not read (default 0xFF each)
    s32 last_save_slot;  // slot 0-44 saved into last, -1 none
};

static_assert(sizeof(ConfigRecord) == 40);
static_assert(offsetof(ConfigRecord, windowed) == 0);
static_assert(offsetof(ConfigRecord, window_x) == 4);
static_assert(offsetof(ConfigRecord, window_y) == 8);
static_assert(offsetof(ConfigRecord, movie_mode) == 12);
static_assert(offsetof(ConfigRecord, reserved_16) == 16);
static_assert(offsetof(ConfigRecord, reserved_20) == 20);
static_assert(offsetof(ConfigRecord, reserved_24) == 24);
static_assert(offsetof(ConfigRecord, last_save_slot) == 36);

constexpr int kChoiceSeenBits = 2400;
constexpr int kMessageSeenBits = 45000;
constexpr int kGallerySeenBits = 264;  // 232 of them used
constexpr int kSystemVarCount = 1024;
constexpr int kVolumeStepCount = 5;

// User options, volumes, read and gallery marks and the system variables
// (the 8,034 bytes after ConfigRecord in the file).
struct SystemRecord {
    u16 text_delay;      // message speed 0-2
    u8 auto_wait;        // 0-2: auto mode holds a message 120 + 60 * auto_wait frames
    u8 mark_chosen;      // 1 draws choices already taken in the read colour
    u8 mark_read;        // 1 draws messages already read in the read colour
    u8 stop_at_unread;   // 1 makes skip mode stop at unread messages
    u8 effects_on;       // 0 ends every sprite effect in its first frame
    u8 reserved_7;
    u16 window_alpha;    // message window opacity 55-255
    u16 page_alpha;      // full-screen text page opacity 0-255
    u16 se_cut_on_skip;  // 1 keeps sound effects silent while skipping
    u16 bgm_volume;      // 0-127
    u16 se_volume;       // 0-127, both effect channels
    u16 voice_volume;    // 0-127
    u8 bgm_on;
    u8 se_on;
    u8 voice_on;
    u8 reserved_23;
    u8 choice_seen[kChoiceSeenBits / 8];
    u8 message_seen[kMessageSeenBits / 8];
    u8 gallery_seen[kGallerySeenBits / 8];
    s16 system_vars[kSystemVarCount];
    u8 reserved_8030;
    u8 bgm_step;         // 0-4, index into g_volume_steps
    u8 se_step;
    u8 voice_step;
};

static_assert(sizeof(SystemRecord) == 8034);
static_assert(offsetof(SystemRecord, text_delay) == 0);
static_assert(offsetof(SystemRecord, auto_wait) == 2);
static_assert(offsetof(SystemRecord, mark_chosen) == 3);
static_assert(offsetof(SystemRecord, mark_read) == 4);
static_assert(offsetof(SystemRecord, stop_at_unread) == 5);
static_assert(offsetof(SystemRecord, effects_on) == 6);
static_assert(offsetof(SystemRecord, reserved_7) == 7);
static_assert(offsetof(SystemRecord, window_alpha) == 8);
static_assert(offsetof(SystemRecord, page_alpha) == 10);
static_assert(offsetof(SystemRecord, se_cut_on_skip) == 12);
static_assert(offsetof(SystemRecord, bgm_volume) == 14);
static_assert(offsetof(SystemRecord, se_volume) == 16);
static_assert(offsetof(SystemRecord, voice_volume) == 18);
static_assert(offsetof(SystemRecord, bgm_on) == 20);
static_assert(offsetof(SystemRecord, se_on) == 21);
static_assert(offsetof(SystemRecord, voice_on) == 22);
static_assert(offsetof(SystemRecord, reserved_23) == 23);
static_assert(offsetof(SystemRecord, choice_seen) == 24);
static_assert(offsetof(SystemRecord, message_seen) == 324);
static_assert(offsetof(SystemRecord, gallery_seen) == 5949);
static_assert(offsetof(SystemRecord, system_vars) == 5982);
static_assert(offsetof(SystemRecord, reserved_8030) == 8030);
static_assert(offsetof(SystemRecord, bgm_step) == 8031);
static_assert(offsetof(SystemRecord, se_step) == 8032);
static_assert(offsetof(SystemRecord, voice_step) == 8033);

constexpr size_t kSystemFileBytes = sizeof(ConfigRecord) + sizeof(SystemRecord);  // 8,074

// Both records live for the whole run: defaults until the file is read, then
// the file's values; changes stay in memory until the next write. The window
// thread uses them before the game thread starts and after it ends; the game
// thread alone in between.
extern ConfigRecord g_config_record;
extern SystemRecord g_system_record;

// Volume of each step of the system menu's volume buttons.
extern const u16 g_volume_steps[kVolumeStepCount];

// Every ConfigRecord field to its default.
void app_reset_settings();
// The SystemRecord options, the byte after the system variables and the volume
// steps to their defaults; the bitmaps and system variables are left alone.
void app_apply_system_defaults();
int app_read_system_file();   // 0 on success, -1 otherwise
// Whether the records hold what the system file said (or the defaults where
// it has nothing): set once the game thread has loaded them, cleared for a new
// run. Until then the window thread does not write the file.
void app_mark_system_data_loaded();
void app_forget_system_data();
bool app_system_data_loaded();
int app_write_system_file();  // 0 on success, -1 otherwise (the previous file stays)

// Seen bits: bit n is bit n % 8 (from the least significant) of byte n / 8.
// Ids outside 0..capacity_bits-1 are ignored (tests answer false).
void app_set_seen_bit(u8* bitmap, int capacity_bits, int id);
bool app_test_seen_bit(const u8* bitmap, int capacity_bits, int id);
