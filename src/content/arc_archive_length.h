// An archive against its index table: one that is shorter than its rows need.
#pragma once

#include "content/arc_loader.h"

// The length an index table needs its archive to have: the end of its
// farthest entry (the number-0 row that ends it is not an entry).
u64 arc_needed_archive_length(const PacIndexEntry* rows);

// Says in one line when the archive of type is shorter than rows need: its
// entries reaching past the end are not found, and without the line each would
// look like an entry missing on its own. An archive that is not there says nothing.
void arc_say_short_archive(int type, const PacIndexEntry* rows);
