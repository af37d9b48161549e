// The content table file: any bytes as CONTENT.TBL give well-formed tables (rows
// ended by one number-0 row) or empty ones, and lookups stay inside them.
#include <cstdlib>

#include "content/arc_content_table.h"
#include "content/arc_loader.h"
#include "fuzz_support.h"

namespace {
constexpr int kTypes[] = {RESOURCE_SCRIPT, RESOURCE_PICTURE, RESOURCE_BGM, RESOURCE_SE, RESOURCE_VOICE};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vt_fuzz::silence_stdout();
    vt_fuzz::make_game_folder("content_table");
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
        // Reading an entry goes to an archive that is not there and must fail cleanly.
        if (count > 0) {
            u32 got = 0;
            s32 owned = 0;
            void* entry = arc_load_resource(type, rows[0].number, &got, &owned, nullptr);
            if (entry != nullptr && owned != 0) std::free(entry);
        }
    }
    const u8* speakers = arc_speaker_table();
    volatile u8 sink = speakers[ARC_SPEAKER_TABLE_BYTES - 1];
    (void)sink;
    return 0;
}
