// The state tables joined with the libraries' symbol tables.
#include "support/process_state_coverage.h"

#include <map>
#include <set>
#include <span>

#include "app/app_run_state.h"
#include "testing/plat_process_state.h"

namespace {

// The libraries whose symbol tables library_coverage reads, in this order; an error from any one
// of them makes it return an empty list.
constexpr const char* kLibraries[] = {VT_GAME_LIBRARY, VT_PLAT_COMMON_LIBRARY, VT_PLAT_HEADLESS_LIBRARY};

// Splits at the first ".cpp/": for "audio.cpp/g_volume" the slash is found at 5, so file is
// substr(0, 9) = "audio.cpp" and name is substr(10) = "g_volume". A text without ".cpp/" is a bare
// name with an empty file.
StateEntry entry_named(const std::string& owner, const std::string& text, StateEntry::Kind kind) {
    StateEntry entry;
    entry.owner = owner;
    entry.kind = kind;
    const size_t slash = text.find(".cpp/");
    if (slash == std::string::npos) {
        entry.name = text;
    } else {
        entry.file = text.substr(0, slash + 4);
        entry.name = text.substr(slash + 5);
    }
    return entry;
}

// The game's and the platform's lists have their own records of one shape.
template <class Contents, class Kept>
void add_entries(const std::string& owner, std::span<const char* const> reset_names,
                 std::span<const Contents> reset_contents, std::span<const Kept> process_names,
                 std::vector<StateEntry>& out) {
    // Within one owner, the reset-by-bytes names come first, then those compared by contents, then
    // those kept for the process.
    for (const char* name : reset_names) out.push_back(entry_named(owner, name, StateEntry::Kind::reset_bytes));
    for (const Contents& reset : reset_contents) {
        out.push_back(entry_named(owner, reset.name, StateEntry::Kind::reset_contents));
        out.back().is_fresh = reset.is_fresh;
    }
    for (const Kept& kept : process_names) {
        out.push_back(entry_named(owner, kept.name, StateEntry::Kind::kept));
        // A null reason is stored as an empty string.
        out.back().why = kept.why != nullptr ? kept.why : "";
    }
}

void add_subsystem(const SubsystemState& subsystem, std::vector<StateEntry>& out) {
    add_entries(subsystem.subsystem, subsystem.reset_names, subsystem.reset_contents, subsystem.process_names, out);
}

void add_platform(const PlatStateList& list, std::vector<StateEntry>& out) {
    add_entries(list.library, list.reset_names, list.reset_contents, list.process_names, out);
}

}  // namespace

// The subsystems come first, then the common platform library, then the headless backend.
std::vector<StateEntry> state_entries() {
    std::vector<StateEntry> entries;
    for (const SubsystemState& subsystem : app_subsystem_states()) add_subsystem(subsystem, entries);
    add_platform(plat_common_state(), entries);
    add_platform(headless_state(), entries);
    return entries;
}

std::vector<CoveredVariable> library_coverage(const std::vector<StateEntry>& entries, std::string& error) {
    std::vector<CoveredVariable> covered;
    for (const char* library : kLibraries) {
        for (ElfVariable& variable : elf_variables(library, error)) covered.push_back({std::move(variable), nullptr, ""});
        // Each library's read is checked before the next one starts.
        if (!error.empty()) return {};
    }
    // A global defined in more than one object (a template's or an inline
    // function's static) is one variable of the program: only file-local
    // variables can share a name.
    std::map<std::string, std::set<std::string>> files_of;
    // Every non-local definition is filed under one shared key. A global in two objects therefore
    // counts as one file, while a static `count` in a.cpp and in b.cpp counts as two.
    for (const CoveredVariable& c : covered)
        files_of[c.variable.name].insert(c.variable.local ? c.variable.file : std::string("the program"));
    for (CoveredVariable& c : covered) {
        const std::set<std::string>& files = files_of[c.variable.name];
        for (const StateEntry& entry : entries) {
            if (entry.name != c.variable.name) continue;
            // An entry naming a file matches only that file's variable. A bare name matches only
            // when exactly one file defines the name. The first matching entry wins.
            if (!entry.file.empty() ? entry.file == c.variable.file : files.size() == 1) {
                c.entry = &entry;
                break;
            }
        }
        // The problem text is set only for names that no entry matched and more than one file
        // defines. An unmatched name that only one file defines gets no problem text.
        if (c.entry == nullptr && files.size() > 1) {
            std::string list;
            for (const std::string& file : files) list += (list.empty() ? "" : ", ") + file;
            c.problem = "the name is defined in " + std::to_string(files.size()) + " files (" + list +
                        "), so an entry covers it only as \"" + c.variable.file + "/" + c.variable.name + "\"";
        }
    }
    return covered;
}
