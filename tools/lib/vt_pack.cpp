// Archive packer: entries aligned to 2,048 bytes, optional LZS, the content table file.
#include "vt_pack.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "content/arc_content_table.h"
#include "content/arc_loader.h"
#include "vt_lzs.h"

namespace fs = std::filesystem;

namespace {

// The archives in table-file order.
const char* const kArchiveNames[ARC_TABLE_COUNT] = {"SCRIPT.PAC", "VISUAL.PAC", "MUSIC.PAC", "SE.PAC", "VOICE.PAC"};

// The stream is checked only after close, so a failure to open, to write or to flush on closing
// gives the same error naming the path.
bool write_file(const fs::path& path, const std::vector<u8>& bytes, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

void append(std::vector<u8>& out, const void* data, size_t size) {
    const u8* p = static_cast<const u8*>(data);
    out.insert(out.end(), p, p + size);
}

// Builds one archive from its entries (sorted by number) and its index rows.
bool build_archive(std::vector<const PackEntry*>& entries, std::vector<u8>& archive,
                   std::vector<PacIndexEntry>& rows, std::string& error) {
    // Sorting first puts equal numbers side by side, so comparing each entry with the one before
    // it finds every duplicate in one pass, and the rows come out in rising number order.
    std::sort(entries.begin(), entries.end(), [](const PackEntry* a, const PackEntry* b) { return a->number < b->number; });
    for (size_t i = 0; i < entries.size(); ++i) {
        const PackEntry& entry = *entries[i];
        if (i > 0 && entries[i - 1]->number == entry.number) {
            error = "entry " + std::to_string(entry.type) + "/" + std::to_string(entry.number) + " is given twice";
            return false;
        }
        // The compress flag is followed without comparing sizes, so data that is already an LZS
        // block must come with compress false or it is compressed a second time.
        std::vector<u8> stored = entry.compress ? vt_lzs_compress(entry.data.data(), entry.data.size()) : entry.data;
        if (stored.empty()) {
            error = "entry " + std::to_string(entry.type) + "/" + std::to_string(entry.number) + " is empty";
            return false;
        }
        // Checked before appending, so every offset and size written into a row fits its u32
        // field.
        if (archive.size() + stored.size() > 0xFFFFFFFFu) {
            error = std::string(kArchiveNames[arc_table_index(entry.type)]) + " would exceed 4 GiB";
            return false;
        }
        rows.push_back({1, static_cast<u16>(entry.number), static_cast<u32>(archive.size()), static_cast<u32>(stored.size())});
        append(archive, stored.data(), stored.size());
        // Pads with zeros up to the next multiple of ARC_ALIGNMENT so the next entry starts
        // aligned: with 2,048-byte alignment, a 5,000-byte entry at offset 0 leaves the archive
        // 6,144 bytes long, and that is the next row's offset.
        archive.resize((archive.size() + ARC_ALIGNMENT - 1) / ARC_ALIGNMENT * ARC_ALIGNMENT, 0);
    }
    // The terminator carries the archive's length, as the loader's tables always have.
    u32 total = static_cast<u32>(archive.size());
    // Every table ends with this row, even one with no entries; an empty table gives a zero-length
    // archive and the single row 0, 0, 0, 0.
    rows.push_back({0, 0, total, total});
    return true;
}

}  // namespace

// All input is checked before any file is written; only a failure while building or writing a
// later archive can leave earlier archives on disk without the table file.
bool vt_write_content(const std::string& folder, const std::vector<PackEntry>& entries,
                      const u8* speaker_table, std::string& error) {
    std::vector<const PackEntry*> by_table[ARC_TABLE_COUNT];
    for (const PackEntry& entry : entries) {
        int table = arc_table_index(entry.type);
        if (table < 0) {
            error = "type " + std::to_string(entry.type) + " has no archive";
            return false;
        }
        if (entry.number < 1 || entry.number > 65535) {
            error = "entry " + std::to_string(entry.type) + "/" + std::to_string(entry.number) +
                    ": archive numbers run from 1 to 65535";
            return false;
        }
        by_table[table].push_back(&entry);
    }
    if (speaker_table != nullptr) {
        for (int r = 0; r < ARC_SPEAKER_ROWS; ++r) {
            // Each row must hold a NUL within its own bytes, so that no name runs on into the next
            // row.
            if (std::memchr(speaker_table + r * ARC_SPEAKER_ROW_BYTES, 0, ARC_SPEAKER_ROW_BYTES) == nullptr) {
                error = "speaker row " + std::to_string(r) + " has no terminating NUL";
                return false;
            }
        }
    }

    std::error_code ec;
    // An error here is not reported; a folder that cannot be made shows up as the first archive's
    // write failure.
    fs::create_directories(folder, ec);
    ArcTableHeader header{};
    std::memcpy(header.magic, "VTCT", 4);
    header.version = ARC_TABLE_VERSION;
    header.table_count = ARC_TABLE_COUNT;
    header.speaker_bytes = speaker_table != nullptr ? ARC_SPEAKER_TABLE_BYTES : 0;
    std::vector<u8> rows_bytes;
    for (int t = 0; t < ARC_TABLE_COUNT; ++t) {
        std::vector<u8> archive;
        std::vector<PacIndexEntry> rows;
        if (!build_archive(by_table[t], archive, rows, error)) return false;
        if (!write_file(fs::path(folder) / kArchiveNames[t], archive, error)) return false;
        // The count includes the terminator, so a table with three entries records 4 rows.
        header.row_count[t] = static_cast<u32>(rows.size());
        append(rows_bytes, rows.data(), rows.size() * sizeof(PacIndexEntry));
    }
    // The table file is the header, then the rows of every table back to back in archive order,
    // then the speaker table when one was given, as the header's speaker_bytes tells.
    std::vector<u8> table;
    append(table, &header, sizeof header);
    append(table, rows_bytes.data(), rows_bytes.size());
    if (speaker_table != nullptr) append(table, speaker_table, ARC_SPEAKER_TABLE_BYTES);
    return write_file(fs::path(folder) / ARC_TABLE_FILE_NAME, table, error);
}
