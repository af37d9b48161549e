// An archive against its index table: one that is shorter than its rows need.
#include "content/arc_archive_length.h"

#include "plat_file.h"
#include "plat_log.h"

// Walks the rows up to the number-0 terminator and keeps the largest offset plus size, summed in
// 64 bits so it cannot wrap; rows {offset 0, size 100} and {offset 100, size 50} give 150, and a
// table of only its terminator gives 0.
u64 arc_needed_archive_length(const PacIndexEntry* rows) {
    u64 needed = 0;
    for (; rows->number != 0; ++rows) {
        const u64 end = u64{rows->offset} + rows->size;
        if (end > needed) needed = end;
    }
    return needed;
}

void arc_say_short_archive(int type, const PacIndexEntry* rows) {
    const char* archive = arc_archive_name(type);
    const u64 needed = arc_needed_archive_length(rows);
    // No archive for the type, or no entry needing any bytes: there is nothing to compare.
    if (archive == nullptr || needed == 0) return;
    PlatFile* file = plat_file_open(archive, PlatOpen::read);
    if (file == nullptr) return;
    const s64 length = plat_file_size(file);
    plat_file_close(file);
    // A size that cannot be read counts as long enough, so only a known short length is reported.
    if (length < 0 || static_cast<u64>(length) >= needed) return;
    plat_printf("%s is shorter than its table needs (%lld of %llu bytes): entries reaching past its end are not loaded\n",
                archive, static_cast<long long>(length), static_cast<unsigned long long>(needed));
}
