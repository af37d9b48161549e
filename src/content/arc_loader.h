// The content loader: entries addressed by type and number, from loose files
// under data/ first, then from the packed archives; LZS entries are decompressed.
#pragma once

#include <string>

#include "plat_types.h"

// Content type numbers.
enum ResourceType : int {
    RESOURCE_SCRIPT = 0,
    RESOURCE_PICTURE = 1,
    RESOURCE_BGM = 2,
    RESOURCE_SE = 7,
    RESOURCE_VOICE = 8,
    RESOURCE_MOVIE = 10,
    RESOURCE_ANIM = 12,
};

// Entry numbers run from 0 to this; a number outside finds nothing.
constexpr int ARC_MAX_NUMBER = 99999;
// Archive entries start at multiples of this.
constexpr u32 ARC_ALIGNMENT = 2048;

// One row of an archive's index table (12 bytes, little-endian).
struct PacIndexEntry {
    u16 flag;    // 0 or 1; not read
    u16 number;  // entry number; 0 ends the table
    u32 offset;  // byte offset of the entry in the archive, a multiple of 2,048
    u32 size;    // stored size in bytes (of the LZS block when compressed)
};
static_assert(sizeof(PacIndexEntry) == 12);
static_assert(offsetof(PacIndexEntry, flag) == 0);
static_assert(offsetof(PacIndexEntry, number) == 2);
static_assert(offsetof(PacIndexEntry, offset) == 4);
static_assert(offsetof(PacIndexEntry, size) == 8);

// Why an entry gave nothing, for the lines that name the cause. Later values
// weigh more: when both sources fail, the weightier cause is the one named.
enum class ArcLoadFailure {
    none,                 // it was loaded
    missing,              // no source holds it
    unreadable,           // a source holds it but it cannot be opened or read
    damaged,              // a source holds it damaged (said in a line of its own)
    too_many_open_files,  // a source could not be opened: no file descriptor was left
};
// The failure in words that follow what was loaded in a line: "is missing
// from the content", "cannot be opened (too many open files)", ...
const char* arc_load_failure_words(ArcLoadFailure failure);

// Loads an entry. With buffer null a heap buffer is allocated (allocated_out = 1),
// which the caller releases with free(); size_out (optional) receives the byte
// count, 0 on failure. Returns the buffer, or null when neither source has the
// entry; failure_out (optional) receives why nothing was loaded.
void* arc_load_resource(int type, int number, u32* size_out, s32* allocated_out, void* buffer,
                        ArcLoadFailure* failure_out = nullptr);

// The two sources. Each returns the entry's byte count, or 0 when it has no such
// entry or fails. When *buffer is null a heap buffer is allocated (malloc) and
// stored there; otherwise the entry is written into *buffer, which must be large
// enough for it (its decoded size for an LZS entry).
u32 arc_read_loose_file(int type, int number, void** buffer);
u32 arc_read_pac_entry(int type, int number, void** buffer);

// The loose-file name, e.g. "data\VIS/VIS30001.TM2"; false for a type without a
// pattern or a number outside 0-99,999.
bool arc_build_loose_path(int type, int number, std::string& path_out);

// The entry's name in diagnostics: its loose file's name without folder and
// extension ("VIS30001", "BGM00003", "_SE00012"), which names its type and number.
std::string arc_entry_name(int type, int number);

// The archive that holds entries of type ("VISUAL.PAC"), or null for a type without one.
const char* arc_archive_name(int type);

// The index record of an archive entry, or null when the type has no archive or its
// table lacks the number. archive_name_out (optional) receives the archive's name.
const PacIndexEntry* arc_find_pac_entry(int type, int number, const char** archive_name_out);

// Size of the LZS header: "LZS", one unused byte, the u32 decoded size.
constexpr u32 ARC_LZS_HEADER_SIZE = 8;
// True when an entry of size bytes is an LZS block (its first three bytes are "LZS").
bool arc_is_lzs(const void* data, u32 size);
// The decoded size stored in an LZS block's header (the block must hold 8 bytes).
u32 arc_lzs_decoded_size(const void* block);
// The most bytes an LZS block of block_size bytes can decode to.
u64 arc_lzs_max_decoded_size(u32 block_size);
// The bytes an LZS block gives: what arc_lzs_decompress produces from it (at
// most its decoded size), counted without writing any. Fewer than the decoded
// size means the stream ends early. Never reads outside the block.
u32 arc_lzs_output_size(const void* block, u32 block_size);
// Decodes an LZS block (header included) into output, which must hold the decoded
// size. Returns the bytes produced; when the stream ends early the rest of the
// decoded size is zero-filled. Never reads outside the block.
u32 arc_lzs_decompress(void* output, const void* block, u32 block_size);
