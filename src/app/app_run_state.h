// The program's process-wide state by lifetime: every subsystem's reset to the
// values a fresh process holds, and the names of the variables each one covers.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstring>
#include <span>
#include <type_traits>

// A variable kept for the whole process, and why it is never put back.
struct ProcessStateEntry {
    const char* name;  // as the symbol table gives it, "(anonymous namespace)::" left out
    const char* why;
};

// A variable put back whose bytes hold addresses of the heap (a container
// keeps its storage when emptied): its reset is seen in what it holds.
struct ResetContentsEntry {
    const char* name;
    bool (*is_fresh)();
};

// One subsystem's process-wide state: its reset, the variables that reset puts
// back (named as the symbol table gives them, "(anonymous namespace)::" left
// out; a name that more than one file defines is written "file.cpp/name") and
// the ones it keeps for the whole process. The variables put back hold a fresh
// process's bytes after the reset; those that own heap memory hold its contents.
struct SubsystemState {
    const char* subsystem;
    void (*reset)();
    std::span<const char* const> reset_names;
    std::span<const ProcessStateEntry> process_names;
    std::span<const ResetContentsEntry> reset_contents = {};
};

// Every subsystem's state, in the order app_reset_all_run_state resets them.
std::span<const SubsystemState> app_subsystem_states();

// Puts the state of every subsystem back to what a fresh process holds: the
// records zeroed or to their initialisers, the flags, tables and counters, the
// content tables forgotten, a device, script or sound system left open given
// back. Only with no thread of the program running.
void app_reset_all_run_state();

// A variable back to the value a fresh process gives it: its type's value
// (zero for plain data, the member initialisers for records). Plain data gets
// a fresh copy's every byte, padding too: static storage starts as zeros
// wherever no initialiser writes, and an assignment may leave padding as it was.
template <class T>
void reset_to_first_start(T& value) {
    if constexpr (std::is_trivially_copyable_v<T>) {
        static const T fresh{};
        std::memcpy(&value, &fresh, sizeof(T));
    } else {
        value = T{};
    }
}
template <class T>
void reset_to_first_start(std::atomic<T>& value) {
    value.store(T{});
}
template <class T, std::size_t N>
void reset_to_first_start(T (&values)[N]) {
    for (T& value : values) reset_to_first_start(value);
}
