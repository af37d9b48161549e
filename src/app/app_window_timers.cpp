// Window timers behind a replaceable service.
#include "app/app_window_timers.h"

#include <atomic>

namespace {
constexpr AppTimerService kWindowTimers{plat_set_timer, plat_kill_timer};
// Atomic so tests can swap services while the game calls through it; each call loads the pointer
// once.
std::atomic<const AppTimerService*> g_timer_service{&kWindowTimers};
}  // namespace

void app_set_timer(u32 id, u32 period_ms, PlatTimerProc proc) { g_timer_service.load()->set(id, period_ms, proc); }
void app_kill_timer(u32 id) { g_timer_service.load()->kill(id); }
void app_use_timer_service(const AppTimerService* service) {
    // Null falls back to the window's timers, so the loaded pointer is never null.
    g_timer_service.store(service != nullptr ? service : &kWindowTimers);
}
