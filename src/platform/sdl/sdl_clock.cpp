// The real clock: a monotonic millisecond count and real sleeps.
#include <chrono>
#include <thread>

#include "plat_thread.h"

namespace {
// Taken once at static initialisation, so every reading counts from program start on the steady
// clock and never goes backwards.
const auto g_start = std::chrono::steady_clock::now();
}

u32 plat_time_ms() {
    auto elapsed = std::chrono::steady_clock::now() - g_start;
    // The cast keeps the low 32 bits, so the count wraps after 2^32 ms, as plat_time_reached
    // expects.
    return static_cast<u32>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void plat_sleep_ms(u32 ms) {
    if (ms == 0) std::this_thread::yield();
    else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The real backend has no virtual clock, so there is no clock thread to mark and no busy stretch
// to count.
void plat_set_clock_thread() {}

void plat_clock_thread_busy() {}
