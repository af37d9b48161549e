// The variables are found in this program's own symbol table: a local one by
// its file and name, a global by its name; their addresses are the table's
// plus where the program was loaded (a thread_local's, this thread's block).
#include "support/fresh_state_values.h"

#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "support/process_state_coverage.h"

namespace {

// A symbol's address is its value plus load_bias; a thread_local's is its value plus thread_block.
struct ProgramPlace {
    std::uintptr_t load_bias = 0;
    const unsigned char* thread_block = nullptr;  // this thread's thread_local block
};

// The callback returns 1, so only the first loaded object is read; thread_block stays null when
// that object has no thread_local block for this thread.
ProgramPlace program_place() {
    ProgramPlace place;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* out = static_cast<ProgramPlace*>(data);
            out->load_bias = info->dlpi_addr;
            out->thread_block = static_cast<const unsigned char*>(info->dlpi_tls_data);
            return 1;  // the program itself comes first
        },
        &place);
    return place;
}

// Two lowercase hex digits a byte, separated by spaces: the bytes 0x0a and 0xff give "0a ff".
std::string hex(const unsigned char* bytes, size_t count) {
    std::string text;
    char two[4];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        text += (i == 0 ? "" : " ") + std::string(two);
    }
    return text;
}

std::string described(const CoveredVariable& c) {
    return c.variable.name + " (" + c.variable.file + ", " + c.entry->owner + ")";
}

}  // namespace

// taken_ is set even when an error ends the call early. Program symbols are keyed by (file, name)
// for locals and ("", name) for globals, the same key the lookup below builds; on a duplicate key,
// emplace keeps the first.
void FreshStateValues::take(std::string& error) {
    taken_ = true;
    const std::vector<StateEntry> entries = state_entries();
    const std::vector<CoveredVariable> library = library_coverage(entries, error);
    if (!error.empty()) return;
    std::map<std::pair<std::string, std::string>, ElfVariable> program;
    for (ElfVariable& v : elf_variables("/proc/self/exe", error)) {
        std::pair<std::string, std::string> key{v.local ? v.file : std::string(), v.name};
        program.emplace(std::move(key), std::move(v));
    }
    if (!error.empty()) return;
    const ProgramPlace place = program_place();
    for (const CoveredVariable& c : library) {
        // Kept entries are skipped. Reset-contents entries are judged later by their own is_fresh
        // check rather than by comparing bytes.
        if (c.entry == nullptr || c.entry->kind == StateEntry::Kind::kept) continue;
        if (c.entry->kind == StateEntry::Kind::reset_contents) {
            contents_.push_back({described(c), c.entry->is_fresh});
            continue;
        }
        // A variable of a library object this program does not link is never set.
        const auto found = program.find({c.variable.local ? c.variable.file : std::string(), c.variable.name});
        if (found == program.end()) continue;
        const ElfVariable& v = found->second;
        // With a load bias of 0x555500000000 and a value of 0x4010, a global sits at
        // 0x555500004010; a thread_local's value is an offset into this thread's block, so only
        // the taking thread's copy is recorded.
        const unsigned char* address = v.thread_local_
                                           ? (place.thread_block != nullptr ? place.thread_block + v.value : nullptr)
                                           : reinterpret_cast<const unsigned char*>(place.load_bias + v.value);
        if (address == nullptr) continue;
        // The bytes are copied as they stand when take runs; not_fresh later compares the live
        // memory against this copy.
        bytes_.push_back({described(c), address, std::vector<unsigned char>(address, address + v.size)});
    }
}

// Up to 8 bytes are shown from the first byte that differs: for a 4-byte variable that differs at
// byte 1, bytes 1 to 3 of both copies are printed.
std::vector<std::string> FreshStateValues::not_fresh() const {
    std::vector<std::string> found;
    for (const Bytes& b : bytes_) {
        if (std::memcmp(b.address, b.fresh.data(), b.fresh.size()) == 0) continue;
        size_t at = 0;
        while (b.address[at] == b.fresh[at]) ++at;
        const size_t shown = std::min<size_t>(8, b.fresh.size() - at);
        found.push_back(b.what + ": its reset left " + hex(b.address + at, shown) + " at byte " + std::to_string(at) +
                        " of " + std::to_string(b.fresh.size()) + " where a fresh process holds " +
                        hex(b.fresh.data() + at, shown));
    }
    for (const Contents& c : contents_)
        if (!c.is_fresh()) found.push_back(c.what + ": its reset left contents a fresh process does not hold");
    return found;
}
