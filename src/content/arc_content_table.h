// The content table file: the archives' index tables and the speaker table,
// written by the packer beside the archives and read once by the loader.
#pragma once

#include "content/arc_loader.h"
#include "plat_types.h"

// File name in the game folder.
constexpr const char* ARC_TABLE_FILE_NAME = "CONTENT.TBL";
constexpr u32 ARC_TABLE_VERSION = 1;
// The archives with a table in the file, in file order.
constexpr int ARC_TABLE_COUNT = 5;  // script, visual, music, se, voice
// A table's rows, terminator included: numbers are 16-bit and strictly rising.
constexpr u32 ARC_TABLE_MAX_ROWS = 65536;
constexpr int ARC_SPEAKER_ROWS = 32;
constexpr int ARC_SPEAKER_ROW_BYTES = 64;
constexpr u32 ARC_SPEAKER_TABLE_BYTES = ARC_SPEAKER_ROWS * ARC_SPEAKER_ROW_BYTES;

// File header; the five tables' rows follow (PacIndexEntry each, every table
// ended by its number-0 row), then speaker_bytes of speaker table.
struct ArcTableHeader {
    char magic[4];                  // "VTCT"
    u16 version;                    // ARC_TABLE_VERSION
    u16 table_count;                // ARC_TABLE_COUNT
    u32 row_count[ARC_TABLE_COUNT]; // rows of each table, terminator included, 1-65,536
    u32 speaker_bytes;              // 0 or ARC_SPEAKER_TABLE_BYTES
};
static_assert(sizeof(ArcTableHeader) == 32);
static_assert(offsetof(ArcTableHeader, magic) == 0);
static_assert(offsetof(ArcTableHeader, version) == 4);
static_assert(offsetof(ArcTableHeader, table_count) == 6);
static_assert(offsetof(ArcTableHeader, row_count) == 8);
static_assert(offsetof(ArcTableHeader, speaker_bytes) == 28);

// Table index in the file of an archive type (0 script, 1 picture, 2 BGM, 7 SE,
// 8 voice), or -1 for a type whose table is not in the file.
int arc_table_index(int type);
// Rows of an archive's table (ended by a number-0 row); an empty table when the
// file is missing or malformed. Loads the file on first use (thread-safe).
const PacIndexEntry* arc_index_table(int table_index);
// The speaker table: 32 rows of 64 bytes, each row NUL-terminated; zeros when absent.
const u8* arc_speaker_table();
// Forgets the loaded tables so the next use reads the file again (start-up and
// tests; no other thread may be using the loader meanwhile).
void arc_reset_content_table();
// No table loaded and no speaker named: as a fresh process holds them.
bool arc_content_tables_are_empty();
