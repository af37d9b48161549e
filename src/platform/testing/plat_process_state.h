// The platform libraries' process-wide state, named for the tests' check that
// every writable variable is put back by the backend's reset or kept for the
// whole process with its reason. Nothing in the game includes this header.
#pragma once

#include <span>

// A variable named as the symbol table gives it, "(anonymous namespace)::"
// left out; a name that more than one file defines is written "file.cpp/name".
struct PlatStateEntry {
    const char* name;
    const char* why;  // why it is kept for the process (empty for one that is put back)
};

// A variable whose bytes hold addresses of the heap: the reset is seen in what
// it holds, not in its bytes.
struct PlatStateContents {
    const char* name;
    bool (*is_fresh)();
};

struct PlatStateList {
    const char* library;
    std::span<const char* const> reset_names;          // compared byte for byte after the reset
    std::span<const PlatStateContents> reset_contents;  // put back, compared by what they hold
    std::span<const PlatStateEntry> process_names;      // kept for the whole process
};

// The common library (files, threads, the rasteriser, fonts, movies): what the
// backend's reset puts back is plat_reset_thread_state's.
PlatStateList plat_common_state();
// The headless backend: what headless_configure puts back.
PlatStateList headless_state();
