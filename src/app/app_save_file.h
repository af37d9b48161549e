// Save files: the 45 save slots and the paths of the save folder.
#pragma once

#include <cstddef>

#include "plat_types.h"
#include "script/vm_game_state.h"

constexpr int kSaveSlotCount = 45;          // slots 0-44 are files 1-45; file 0 is the system file
constexpr int kSaveTextBytes = 259;         // preview text with its terminating 0
constexpr int kSavePathCapacity = 4096 + 32;  // a host folder path plus "/save/saveNN.bin"

// One save file, byte for byte.
struct SaveRecord {
    u8 text_is_name;             // name-line flag of the history line in text
    char text[kSaveTextBytes];   // preview: Shift-JIS, 0-terminated, zero-filled
    GameState game_state;        // the whole game record
};

static_assert(sizeof(SaveRecord) == 5188);
static_assert(offsetof(SaveRecord, text_is_name) == 0);
static_assert(offsetof(SaveRecord, text) == 1);
static_assert(offsetof(SaveRecord, game_state) == 260);
static_assert(offsetof(SaveRecord, game_state) + offsetof(GameState, saved_time) == 816);

// Shared by saving and loading; game thread only.
extern SaveRecord g_save_record;

// Writes "<game folder>/save/saveNN.bin" for file_number into path (capacity
// bytes), creating the save folder when nothing of that name exists.
// 0 on success; -1 (path untouched) when path is null or too small.
// folder_error (when given) is 0, or the cause met when the missing save folder
// could not be made (an errno value for plat_write_error_words).
int app_build_save_path(char* path, int capacity, int file_number, int* folder_error = nullptr);

// Replaces file file_number of the save folder with count bytes of data as a
// whole. On failure the old file stays and one line says so, naming what stood
// in its way (a folder in its place, a file in the save folder's), else the
// cause met in making the missing save folder or in the write (a full disk, a
// read-only folder, ...), and what follows (consequence). True when written.
bool app_write_save_file(int file_number, const void* data, size_t count, const char* consequence);

// Stamps the local time into g_game_state, writes the slot with the last history
// line as preview and records it as the last save slot. 0 on success, -1 on
// failure (the slot's previous file stays).
int app_write_save_slot(int slot);
// Replaces g_game_state with the slot's game. 0 on success, -1 on failure
// (missing file, or not exactly one SaveRecord long: g_game_state unchanged).
int app_load_save_slot(int slot);
// Reads the first count bytes of the slot's file into buffer, or as many as a
// shorter file holds (the rest of buffer is left as it was). 0 when the file
// could be opened and read, -1 otherwise.
int app_read_save_slot_head(int slot, void* buffer, int count);
