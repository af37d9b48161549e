// The program's process-wide state by lifetime: every subsystem's reset to the
// values a fresh process holds, and the names of the variables each one covers.
#pragma once

#include <atomic>
#include <cstddef>
#include <span>

// A variable kept for the whole process, and why it is never put back.
struct ProcessStateEntry {
    const char* name;  // as the symbol table gives it, "(anonymous namespace)::" left out
    const char* why;
};

// One subsystem's process-wide state: its reset, the variables that reset puts
// back (named as the symbol table gives them, "(anonymous namespace)::" left
// out) and the ones it keeps for the whole process.
struct SubsystemState {
    const char* subsystem;
    void (*reset)();
    std::span<const char* const> reset_names;
    std::span<const ProcessStateEntry> process_names;
};

// Every subsystem's state, in the order app_reset_all_run_state resets them.
std::span<const SubsystemState> app_subsystem_states();

// Puts the state of every subsystem back to what a fresh process holds: the
// records zeroed or to their initialisers, the flags, tables and counters, the
// content tables forgotten, a device, script or sound system left open given
// back. Only with no thread of the program running.
void app_reset_all_run_state();

// A variable back to the value a fresh process gives it: its type's value
// (zero for plain data, the member initialisers for records).
template <class T>
void reset_to_first_start(T& value) {
    value = T{};
}
template <class T>
void reset_to_first_start(std::atomic<T>& value) {
    value.store(T{});
}
template <class T, std::size_t N>
void reset_to_first_start(T (&values)[N]) {
    for (T& value : values) reset_to_first_start(value);
}
