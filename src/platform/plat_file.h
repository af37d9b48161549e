// Files of the game folder: content, saves, the glyph cache.
//
// Paths are relative to the game folder (the process's current folder unless
// plat_set_game_folder chose another). A '\' in a path is taken as '/'. When a
// name does not exist exactly as written, each component is looked up again
// ignoring ASCII case, since content copied from discs often changes case.
#pragma once

#include <string>
#include <vector>

#include "plat_types.h"

struct PlatFile;  // an open file; owned by the caller until plat_file_close

enum class PlatOpen {
    read,      // existing file, read only, shared for reading
    create,    // create or truncate, write only
};

// Sets the folder that relative paths start from; "" restores the current folder.
void plat_set_game_folder(const std::string& folder);
// The folder that relative paths start from, as an absolute path without a trailing '/'.
std::string plat_game_folder();

// Turns a game path into the host path that exists (or would be created):
// separators normalised, case-insensitive fallback per component.
std::string plat_resolve_path(const std::string& path);

// Why an open failed, as far as the lines about it tell causes apart.
enum class PlatOpenFailure {
    none,
    absent,               // no such file (for reading, a folder in its place is none either)
    too_many_open_files,  // the process or the system has no file descriptor left
    other,                // it is there but cannot be opened (rights, a device error)
};

// On failure, failure (when given) holds why.
PlatFile* plat_file_open(const std::string& path, PlatOpen mode, PlatOpenFailure* failure = nullptr);
void plat_file_close(PlatFile* file);
// Size in bytes, or -1 on failure.
s64 plat_file_size(PlatFile* file);
// Moves the read/write position to an offset from the start; false on failure.
bool plat_file_seek(PlatFile* file, u64 offset);
// Reads exactly count bytes; a short read is a failure (false).
bool plat_file_read(PlatFile* file, void* buffer, size_t count);
// Reads up to count bytes; returns how many were read, or -1 on an error.
s64 plat_file_read_some(PlatFile* file, void* buffer, size_t count);
// Writes exactly count bytes; false on failure.
bool plat_file_write(PlatFile* file, const void* data, size_t count);

// Whole-file helpers.
bool plat_file_exists(const std::string& path);       // a file or a folder
bool plat_is_directory(const std::string& path);  // false for a deleted folder, also the current one
bool plat_read_all(const std::string& path, std::vector<u8>& out);
bool plat_read_at(const std::string& path, u64 offset, void* buffer, size_t count);
bool plat_write_all(const std::string& path, const void* data, size_t count);
// Writes to a temporary file beside path, then renames it into place, so an
// existing file is replaced only by a complete new one. The temporary name is
// the writer's own (NAME.PID.N.tmp, created exclusively), so two writers of one
// file, in two processes or two threads, never write into each other's file:
// each renames a whole file into place and the last rename stands. Temporary
// files of the same name that have not changed for an hour, left by writers
// that were killed, are removed first; younger ones may be a live write of
// another process and stay, and however many stand there the write takes a
// name of its own. On failure, error (when given) holds the errno of the step
// that failed.
bool plat_write_file_atomic(const std::string& path, const void* data, size_t count, int* error = nullptr);
// Why a write failed with error (an errno value), in a few words for a line:
// "a full disk", "a read-only folder", ...
const char* plat_write_error_words(int error);

// What stands where a file is to be written, for the line that says why the
// write failed: the file's own place holds a folder, or the folder it goes
// into is a file; otherwise nothing in the way (a full disk, a read-only
// folder, a file-size limit).
enum class PlatWriteBlock {
    none,
    path_is_folder,  // a folder stands where the file should be
    folder_is_file,  // a file stands where the folder holding it should be
};
PlatWriteBlock plat_write_block(const std::string& path);
bool plat_delete_file(const std::string& path);
// Makes the folder. On failure, error (when given) holds the cause met (an
// errno value for plat_write_error_words), or 0 when the name is already taken,
// by a folder made meanwhile or anything else: what stands there is met where
// the folder is used.
bool plat_make_directory(const std::string& path, int* error = nullptr);
bool plat_rename(const std::string& from, const std::string& to);
