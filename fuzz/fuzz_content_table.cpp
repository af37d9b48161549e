// The content table file: any bytes as CONTENT.TBL give well-formed tables (rows
// ended by one number-0 row) or empty ones, lookups stay inside them, and every
// row is read from archives that lie beside it: a row inside its archive loads
// exactly its bytes (or its LZS block's decoding), a row reaching past the file
// loads nothing.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "content/arc_content_table.h"
#include "content/arc_loader.h"
#include "fuzz_support.h"
#include "vt_lzs.h"

namespace {

constexpr int kTypes[] = {RESOURCE_SCRIPT, RESOURCE_PICTURE, RESOURCE_BGM, RESOURCE_SE, RESOURCE_VOICE};
constexpr const char* kArchives[] = {"SCRIPT.PAC", "VISUAL.PAC", "MUSIC.PAC", "SE.PAC", "VOICE.PAC"};
constexpr u32 kRowsReadPerTable = 48;  // enough to meet every kind of row, few enough to stay fast

// The archive every type finds beside the table: plain bytes, with an LZS block at
// 2,048 (an entry of the packer's alignment) and another in its last few bytes.
std::vector<u8>& archive() {
    static std::vector<u8> bytes;
    return bytes;
}

std::vector<u8> make_archive() {
    std::vector<u8> bytes(3 * ARC_ALIGNMENT + 700);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<u8>(i * 131 + (i >> 8));
    std::vector<u8> text(5000);
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<u8>("veltrane content "[i % 17]);
    const std::vector<u8> block = vt_lzs_compress(text.data(), text.size());
    std::memcpy(&bytes[ARC_ALIGNMENT], block.data(), block.size());
    const std::vector<u8> tail = vt_lzs_compress(text.data(), 40);
    std::memcpy(&bytes[bytes.size() - tail.size()], tail.data(), tail.size());
    return bytes;
}

// Loads the entry of a row's number through the loader and judges the result
// against the archive and the row the lookup finds (the first with that number).
void check_row(int type, int number) {
    const PacIndexEntry* found = arc_find_pac_entry(type, number, nullptr);
    if (found == nullptr || found->number != number) std::abort();
    const PacIndexEntry& row = *found;
    const std::vector<u8>& file = archive();
    u32 got = 0;
    s32 owned = 0;
    auto* entry = static_cast<u8*>(arc_load_resource(type, row.number, &got, &owned, nullptr));
    if (owned != 1) std::abort();
    const u64 end = u64{row.offset} + row.size;
    const bool inside = row.size > 0 && end <= file.size();
    if (!inside) {
        if (entry != nullptr || got != 0) std::abort();  // past the file: nothing is read
        return;
    }
    const u8* stored = file.data() + row.offset;
    if (arc_is_lzs(stored, row.size)) {
        // Refused (no room for the header, a stream that gives fewer bytes than the
        // decoded size) or decoded in full, as the plain reference decoder decodes it.
        if ((entry == nullptr) != (got == 0)) std::abort();
        if (got != 0) {
            if (got != arc_lzs_decoded_size(stored) || got > arc_lzs_max_decoded_size(row.size)) std::abort();
            std::vector<u8> expected(got);
            if (vt_lzs_decode_reference(expected.data(), stored, row.size) != got) std::abort();
            if (std::memcmp(entry, expected.data(), got) != 0) std::abort();
        }
    } else {
        if (entry == nullptr || got != row.size || std::memcmp(entry, stored, row.size) != 0) std::abort();
    }
    std::free(entry);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vt_fuzz::silence_stdout();
    vt_fuzz::make_game_folder("content_table");
    archive() = make_archive();
    for (const char* name : kArchives)
        if (!plat_write_all(name, archive().data(), archive().size())) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    if (!plat_write_all(ARC_TABLE_FILE_NAME, data, size)) std::abort();
    arc_reset_content_table();
    for (int type : kTypes) {
        const PacIndexEntry* rows = arc_index_table(arc_table_index(type));
        u32 count = 0;
        int last = 0;
        for (; rows[count].number != 0; ++count) {
            if (count >= ARC_TABLE_MAX_ROWS) std::abort();
            last = rows[count].number;
        }
        for (int number : {0, 1, 2, last, last + 1, 65535}) {
            const PacIndexEntry* found = arc_find_pac_entry(type, number, nullptr);
            if (found != nullptr && found->number != number) std::abort();
        }
        for (u32 i = 0; i < count && i < kRowsReadPerTable; ++i) check_row(type, rows[i].number);
        if (count > kRowsReadPerTable) check_row(type, rows[count - 1].number);
    }
    const u8* speakers = arc_speaker_table();
    volatile u8 sink = speakers[ARC_SPEAKER_TABLE_BYTES - 1];
    (void)sink;
    return 0;
}
