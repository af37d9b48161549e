// The window timers as the game starts and stops them: the window's own
// timers, or a replacement service that tests drive tick by tick.
#pragma once

#include "plat_window.h"

struct AppTimerService {
    void (*set)(u32 id, u32 period_ms, PlatTimerProc proc);
    void (*kill)(u32 id);
};

void app_set_timer(u32 id, u32 period_ms, PlatTimerProc proc);
void app_kill_timer(u32 id);
// Replaces the window's timers (null restores them). Tests only.
void app_use_timer_service(const AppTimerService* service);
