// The platform's message and timer functions, the same on both backends:
// they are the window core's.
#include "plat_window.h"
#include "common/window_core.h"

// The thread that sets the procedure becomes the window thread, so it must be the one that runs
// the loop.
void plat_set_window_proc(PlatWindowProc proc) {
    core::set_proc(proc);
    core::set_window_thread();
}

bool plat_is_window_thread() { return core::is_window_thread(); }

void plat_post_quit(int exit_code) { core::post_quit(exit_code); }

void plat_post_message(u32 message, PlatWParam wparam, PlatLParam lparam) { core::post(message, wparam, lparam); }

PlatResult plat_send_message(u32 message, PlatWParam wparam, PlatLParam lparam) {
    return core::send(message, wparam, lparam);
}

PlatResult plat_default_window_proc(u32 message, PlatWParam wparam, PlatLParam) {
    // A system key-down of F4 posts a close instead of closing at once; every other message is
    // answered 0.
    if (message == PLAT_WM_SYSKEYDOWN && wparam == PLAT_VK_F4) plat_post_message(PLAT_WM_CLOSE, 0, 0);
    return 0;
}

void plat_wait_thread_serving(PlatThread* thread) { core::wait_thread_serving(thread); }

void plat_set_timer(u32 id, u32 period_ms, PlatTimerProc proc) { core::set_timer(id, period_ms, proc); }

void plat_kill_timer(u32 id) { core::kill_timer(id); }

// Periods down to one millisecond are accepted.
u32 plat_timer_min_period() { return 1; }
