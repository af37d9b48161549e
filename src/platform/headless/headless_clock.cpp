// The headless virtual clock: sleeps of the clock thread advance it.
#include <atomic>
#include <thread>

#include "headless_state.h"
#include "testing/plat_headless.h"
#include "plat_thread.h"

namespace {
std::atomic<u32> g_virtual_ms{0};
std::atomic<std::thread::id> g_clock_thread{};
}  // namespace

u32 plat_time_ms() { return g_virtual_ms.load(std::memory_order_acquire); }

void plat_set_clock_thread() { g_clock_thread.store(std::this_thread::get_id()); }

void plat_sleep_ms(u32 ms) {
    if (std::this_thread::get_id() == g_clock_thread.load()) {
        // One millisecond at a time, so the sound device mixes each span as it passes.
        for (u32 i = 0; i < ms; ++i) {
            g_virtual_ms.fetch_add(1, std::memory_order_acq_rel);
            headless::sound_clock_step(1);
        }
        if (ms == 0) headless::sound_clock_step(0);
        headless::after_clock_advance();
        std::this_thread::yield();
        return;
    }
    if (headless::sound_service_sleep()) return;
    if (ms == 0) headless::sound_clock_step(0);  // a poster's yield lets the sound worker run
    // Other threads wait in real time; they never move the virtual clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms == 0 ? 0 : 1));
    if (ms == 0) std::this_thread::yield();
}

void headless_set_time(u32 ms) { g_virtual_ms.store(ms); }
