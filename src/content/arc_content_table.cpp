// Reading the content table file: index tables of the five archives and the speaker table.
#include "content/arc_content_table.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "content/arc_archive_length.h"
#include "plat_file.h"
#include "plat_log.h"

namespace {

// Loaded tables: filled on first use, kept for the run (arc_reset_content_table clears them).
struct ContentTables {
    // Sized from the file's row counts, terminator included; a row count is at least 1, so a
    // vector stays empty only while nothing has loaded.
    std::vector<PacIndexEntry> rows[ARC_TABLE_COUNT];  // each ends with its number-0 row
    u8 speakers[ARC_SPEAKER_TABLE_BYTES] = {};
};
// Written only under g_tables_mutex: by load_tables and by arc_reset_content_table.
ContentTables g_tables;
// Set with a release store after the load, so a reader whose acquire load sees true also sees the
// filled tables without locking.
std::atomic<bool> g_tables_loaded{false};
std::mutex g_tables_mutex;

// The entry type of each table, in file order.
constexpr int kTableTypes[ARC_TABLE_COUNT] = {RESOURCE_SCRIPT, RESOURCE_PICTURE, RESOURCE_BGM, RESOURCE_SE,
                                              RESOURCE_VOICE};

// The table of a type without rows, or of a missing file: its first row ends it.
const PacIndexEntry kEmptyTable[1] = {{0, 0, 0, 0}};

// Largest file the layout allows: every table full, plus the speaker table.
constexpr u64 kMaxFileSize =
    sizeof(ArcTableHeader) + u64{ARC_TABLE_COUNT} * ARC_TABLE_MAX_ROWS * sizeof(PacIndexEntry) + ARC_SPEAKER_TABLE_BYTES;

// Why the file could not be opened, in the words of its line.
const char* not_opened_words(PlatOpenFailure failure) {
    // Both none and missing map to "missing".
    switch (failure) {
        case PlatOpenFailure::too_many_open_files: return "too many open files";
        case PlatOpenFailure::other: return "unreadable";
        default: return "missing";
    }
}

// Checks the file and fills tables; on failure error names what is wrong.
bool parse_tables(const std::vector<u8>& file, ContentTables& tables, const char*& error) {
    ArcTableHeader header;
    if (file.size() < sizeof header) {
        error = "shorter than its header";
        return false;
    }
    std::memcpy(&header, file.data(), sizeof header);
    if (std::memcmp(header.magic, "VTCT", 4) != 0) {
        error = "not a content table";
        return false;
    }
    if (header.version != ARC_TABLE_VERSION || header.table_count != ARC_TABLE_COUNT) {
        error = "unsupported version";
        return false;
    }
    if (header.speaker_bytes != 0 && header.speaker_bytes != ARC_SPEAKER_TABLE_BYTES) {
        error = "bad speaker table size";
        return false;
    }
    // Expected size is header plus speaker bytes plus each table's rows; row counts 2,1,1,1,1 with
    // no speaker table give 32 + 6 × sizeof(PacIndexEntry).
    u64 expected = sizeof header + header.speaker_bytes;
    for (u32 rows : header.row_count) {
        // At least one row guarantees the terminator; the cap keeps expected bounded.
        if (rows < 1 || rows > ARC_TABLE_MAX_ROWS) {
            error = "bad row count";
            return false;
        }
        expected += u64{rows} * sizeof(PacIndexEntry);
    }
    // An exact match keeps every later copy inside the file.
    if (file.size() != expected) {
        error = "size does not match its header";
        return false;
    }
    size_t at = sizeof header;
    for (int t = 0; t < ARC_TABLE_COUNT; ++t) {
        std::vector<PacIndexEntry>& rows = tables.rows[t];
        // Rows go into the caller's local tables, so a failure here leaves g_tables untouched.
        rows.resize(header.row_count[t]);
        std::memcpy(rows.data(), file.data() + at, rows.size() * sizeof(PacIndexEntry));
        at += rows.size() * sizeof(PacIndexEntry);
        // Only the last row may end the table.
        for (size_t r = 0; r < rows.size(); ++r) {
            // A zero row before the end would cut the table short, and a last row that is not zero
            // would let row walkers run past the vector.
            if ((rows[r].number == 0) != (r + 1 == rows.size())) {
                error = "a table is not ended by exactly one number-0 row";
                return false;
            }
        }
    }
    if (header.speaker_bytes != 0) {
        std::memcpy(tables.speakers, file.data() + at, ARC_SPEAKER_TABLE_BYTES);
        for (int r = 0; r < ARC_SPEAKER_ROWS; ++r) {
            // Each 64-byte row needs a NUL inside it so callers can read it as a C string.
            if (std::memchr(tables.speakers + r * ARC_SPEAKER_ROW_BYTES, 0, ARC_SPEAKER_ROW_BYTES) == nullptr) {
                error = "a speaker row has no terminating NUL";
                return false;
            }
        }
    }
    return true;
}

void load_tables() {
    ContentTables loaded;
    const char* error = nullptr;
    std::vector<u8> file;
    PlatOpenFailure not_opened = PlatOpenFailure::none;
    PlatFile* handle = plat_file_open(ARC_TABLE_FILE_NAME, PlatOpen::read, &not_opened);
    if (handle == nullptr) {
        error = not_opened_words(not_opened);
    } else {
        s64 size = plat_file_size(handle);
        // The cap is checked before resizing, so a huge or negative size allocates nothing.
        if (size < 0 || static_cast<u64>(size) > kMaxFileSize) {
            error = "unreadable or too large";
        } else {
            file.resize(static_cast<size_t>(size));
            if (!plat_file_read(handle, file.data(), file.size())) error = "unreadable";
        }
        plat_file_close(handle);
    }
    if (error == nullptr && parse_tables(file, loaded, error)) {
        // The short-archive check runs before the move, while the loaded rows still hold their
        // data.
        for (int t = 0; t < ARC_TABLE_COUNT; ++t) arc_say_short_archive(kTableTypes[t], loaded.rows[t].data());
        for (int t = 0; t < ARC_TABLE_COUNT; ++t) g_tables.rows[t] = std::move(loaded.rows[t]);
        std::memcpy(g_tables.speakers, loaded.speakers, sizeof g_tables.speakers);
        return;
    }
    // On any failure g_tables stays cleared, so arc_index_table gives kEmptyTable for every type.
    plat_printf("content table %s: %s; archives are not used\n", ARC_TABLE_FILE_NAME, error);
}

const ContentTables& tables() {
    // Double-checked load: the lock is taken only while not yet loaded, and the relaxed re-check
    // is ordered by the mutex. The flag is set even when loading fails, so a bad file is read once
    // until a reset.
    if (!g_tables_loaded.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> hold(g_tables_mutex);
        if (!g_tables_loaded.load(std::memory_order_relaxed)) {
            load_tables();
            g_tables_loaded.store(true, std::memory_order_release);
        }
    }
    return g_tables;
}

}  // namespace

int arc_table_index(int type) {
    switch (type) {
        case RESOURCE_SCRIPT: return 0;
        case RESOURCE_PICTURE: return 1;
        case RESOURCE_BGM: return 2;
        case RESOURCE_SE: return 3;
        case RESOURCE_VOICE: return 4;
        default: return -1;
    }
}

const PacIndexEntry* arc_index_table(int table_index) {
    // Covers the -1 that arc_table_index gives for a type with no table.
    if (table_index < 0 || table_index >= ARC_TABLE_COUNT) return kEmptyTable;
    const std::vector<PacIndexEntry>& rows = tables().rows[table_index];
    // Empty only when the load failed.
    return rows.empty() ? kEmptyTable : rows.data();
}

// All zeros when the file has no speaker table or failed to load, since the local tables start
// zeroed.
const u8* arc_speaker_table() { return tables().speakers; }

bool arc_content_tables_are_empty() {
    // Reads the current contents under the lock without triggering a load.
    std::lock_guard<std::mutex> hold(g_tables_mutex);
    for (const auto& rows : g_tables.rows)
        if (!rows.empty()) return false;
    for (u8 byte : g_tables.speakers)
        if (byte != 0) return false;
    return true;
}

void arc_reset_content_table() {
    std::lock_guard<std::mutex> hold(g_tables_mutex);
    for (auto& rows : g_tables.rows) rows.clear();
    std::memset(g_tables.speakers, 0, sizeof g_tables.speakers);
    // Cleared under the mutex before the flag drops, so the next tables() call reloads the file.
    g_tables_loaded.store(false, std::memory_order_release);
}
