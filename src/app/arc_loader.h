// The content loader: entries addressed by type and number, from loose files
// under data/ first, then from the packed archives; LZS entries are decompressed.
#pragma once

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

// One row of an archive's index table (12 bytes, little-endian).
struct PacIndexEntry {
    u16 flag;    // 0 or 1; not read
    u16 number;  // entry number; 0 ends the table
    u32 offset;  // byte offset of the entry in the archive, a multiple of 2,048
    u32 size;    // stored size in bytes (of the LZS block when compressed)
};
static_assert(sizeof(PacIndexEntry) == 12);

// Loads an entry. With buffer null a heap buffer is allocated (allocated_out = 1),
// which the caller releases with free(); size_out (optional) receives the byte
// count, 0 on failure. Returns the buffer, or null when neither source has the entry.
void* arc_load_resource(int type, int number, u32* size_out, s32* allocated_out, void* buffer);
