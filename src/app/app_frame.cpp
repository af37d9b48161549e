// The frame step: pause, quit, input polls, drawing and counters under the
// display lock, then pacing to 17 ms; and the two timed waits built on it.
#include "app/app_frame.h"

#include <algorithm>

#include "app/app_main.h"
#include "input/inp_keys.h"
#include "input/inp_mouse.h"
#include "audio/mov_player.h"
#include "audio/snd_fades.h"
#include "gfx/gfx_render.h"
#include "script/vm_interp.h"
#include "script/vm_message.h"

// Created and deleted by app_run.
PlatLock* g_display_lock = nullptr;
// Reset at the start of every run (app_run).
u32 g_frame_count = 0;
u32 g_frame_deadline = 0;

namespace {

bool paused() { return g_app_active == 0 || g_pause_modal != 0 || g_pause_minimized != 0; }

void poll_draw_and_count() {
    inp_poll_keyboard();
    inp_poll_controller();
    inp_poll_mouse();
    if (mov_get_state() == 0) gfx_render_changed_frame();
    ++g_frame_count;
    vm_tick_frame_counters();
    snd_update_fades();
}

}  // namespace

void app_frame_step() {
    // A confirmed quit also ends a pause, so closing an inactive window never hangs.
    while (paused() && g_quit_requested == 0) plat_sleep_ms(1);
    if (g_quit_requested != 0) throw VmThreadExit{};

    if (g_display_lock != nullptr) {
        PlatLockGuard hold(g_display_lock);
        poll_draw_and_count();
    } else {
        poll_draw_and_count();
    }

    // Pacing from the end of the previous step; a late frame is not caught up.
    s32 remaining = static_cast<s32>(g_frame_deadline - plat_time_ms());
    if (remaining > 0) plat_sleep_ms(static_cast<u32>(std::min<s32>(remaining, APP_FRAME_MS)));
    g_frame_deadline = plat_time_ms() + APP_FRAME_MS;
}

void app_wait(u32 ms) {
    u32 start = plat_time_ms();
    do {
        app_frame_step();
    } while (!plat_time_reached(plat_time_ms(), start + ms));
}

void app_wait_skippable(u32 ms) {
    u32 start = plat_time_ms();
    for (;;) {
        app_frame_step();
        if ((g_input_pressed & INP_ENTER) != 0 || (g_input_held & INP_CTRL) != 0 || g_skip_mode != 0) return;
        if (plat_time_reached(plat_time_ms(), start + ms)) return;
    }
}
