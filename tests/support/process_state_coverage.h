// Which entry of the state tables (the subsystems' and the platform
// libraries') covers each writable variable of the libraries, read from their
// symbol tables.
#pragma once

#include <string>
#include <vector>

#include "support/elf_variables.h"

struct StateEntry {
    std::string owner;  // the subsystem or platform library that names it
    std::string file;   // the file it names ("" when the name alone says which)
    std::string name;
    enum class Kind { reset_bytes, reset_contents, kept } kind = Kind::kept;
    std::string why;              // for one kept for the process
    bool (*is_fresh)() = nullptr;  // for one compared by what it holds
};

// Every entry of every table, in the order of the resets.
std::vector<StateEntry> state_entries();

struct CoveredVariable {
    ElfVariable variable;
    const StateEntry* entry = nullptr;  // none: no table covers it
    std::string problem;                // why none does, when a name alone cannot say which file
};

// The writable variables of the game's and the platform's libraries, each
// with the entry that covers it: an entry "file.cpp/name" covers that file's
// variable, a bare name the one file's that defines it (a name that more than
// one file defines covers none of them).
std::vector<CoveredVariable> library_coverage(const std::vector<StateEntry>& entries, std::string& error);
