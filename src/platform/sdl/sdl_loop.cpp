// The SDL window thread's loop: SDL's events translated into the window
// procedure's messages, the core's queue and timers served between them.
#include <functional>
#include <utility>

#include "common/window_core.h"
#include "plat_thread.h"
#include "plat_window.h"
#include "sdl_raise_once.h"
#include "sdl_state.h"

namespace core {
void backend_wake_loop() { sdl::wake_loop(); }
void backend_pump_events() {
    sdl::expect_window_thread();
    if (sdl::video_ready()) SDL_PumpEvents();
}
}  // namespace core

namespace {

// A focus loss is reported once it has lasted this long: reshaping the
// window (full screen and back) can drop the focus for a moment without a
// window manager, and the game leaves full screen when it is deactivated.
constexpr u32 kFocusLossSettleMs = 150;
bool g_focus_loss_pending = false;
u32 g_focus_lost_at = 0;

void set_active(bool active) {
    sdl::Video& v = sdl::video();
    if (active == v.active) return;
    v.active = active;
    sdl::input_focus_changed(active);
    core::call_proc(PLAT_WM_ACTIVATEAPP, active ? 1 : 0, 0);
}

void handle_window_event(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE: core::call_proc(PLAT_WM_CLOSE, 0, 0); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            g_focus_loss_pending = false;
            set_active(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            g_focus_loss_pending = true;
            g_focus_lost_at = plat_time_ms();
            break;
        case SDL_WINDOWEVENT_MINIMIZED: core::call_proc(PLAT_WM_SIZE, PLAT_SIZE_MINIMIZED, 0); break;
        case SDL_WINDOWEVENT_RESTORED: core::call_proc(PLAT_WM_SIZE, PLAT_SIZE_RESTORED, 0); break;
        case SDL_WINDOWEVENT_MAXIMIZED: core::call_proc(PLAT_WM_SIZE, PLAT_SIZE_MAXIMIZED, 0); break;
        case SDL_WINDOWEVENT_EXPOSED:
            sdl::render();  // the window system lost the picture; the game may draw it again too
            core::call_proc(PLAT_WM_PAINT, 0, 0);
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            sdl::input_refresh_mouse();
            sdl::redraw_after_reshape();
            sdl::render();
            break;
        default: break;
    }
}

void handle_event(const SDL_Event& e) {
    sdl::input_handle_event(e);
    switch (e.type) {
        case SDL_WINDOWEVENT: handle_window_event(e.window); break;
        case SDL_KEYDOWN:
            if (sdl::is_alt_enter_down(e) || (e.key.keysym.mod & KMOD_ALT) != 0)
                core::call_proc(PLAT_WM_SYSKEYDOWN, sdl::virtual_key(e.key.keysym.sym), 0);
            else core::call_proc(PLAT_WM_KEYDOWN, sdl::virtual_key(e.key.keysym.sym), 0);
            break;
        case SDL_KEYUP:
            if ((e.key.keysym.mod & KMOD_ALT) != 0 || e.key.keysym.sym == SDLK_LALT || e.key.keysym.sym == SDLK_RALT)
                core::call_proc(PLAT_WM_SYSKEYUP, sdl::virtual_key(e.key.keysym.sym), 0);
            break;
        case SDL_MOUSEWHEEL: {
            int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (notches == 0) break;
            auto delta = static_cast<u16>(static_cast<s16>(notches * PLAT_WHEEL_NOTCH));
            core::call_proc(PLAT_WM_MOUSEWHEEL, static_cast<PlatWParam>(delta) << 16, 0);
            break;
        }
        default: break;
    }
}

// The longest the loop sleeps without a timer due: messages, frames and
// events wake it at once; this only bounds how stale the cursor position
// outside the window and an end signal may get. A resting player wakes
// rarely.
constexpr u32 kIdleWaitMs = 50;

// Reports a focus loss that has lasted; the milliseconds until one may (limit when none is pending).
u32 settle_focus_loss(u32 limit) {
    if (!g_focus_loss_pending) return limit;
    u32 now = plat_time_ms();
    if (plat_time_reached(now, g_focus_lost_at + kFocusLossSettleMs)) {
        g_focus_loss_pending = false;
        set_active(false);
        return limit;
    }
    u32 left = g_focus_lost_at + kFocusLossSettleMs - now;
    return left < limit ? left : limit;
}

// Runs the timers that are due; returns the milliseconds until the next one.
u32 run_timers() {
    core::TimerTick tick;
    while (core::take_due_timer(plat_time_ms(), tick)) core::fire(tick);
    // While the window settles after a reshape the loop draws about every frame.
    u32 limit = sdl::frame_waiting() ? 16 : kIdleWaitMs;
    return settle_focus_loss(core::ms_until_next_timer(plat_time_ms(), limit));
}

}  // namespace

int plat_run_message_loop() {
    sdl::expect_window_thread();
    core::begin_loop();
    bool end_delivered = false;
    while (!core::quit_posted()) {
        if (plat_end_requested() && !end_delivered) {
            // An end signal: the close goes through as a confirmed one (the
            // quit prompt answers OK without showing).
            end_delivered = true;
            core::call_proc(PLAT_WM_CLOSE, 0, 0);
            continue;
        }
        u32 wait = run_timers();
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(wait == 0 ? 1 : wait)) != 0) {
            handle_event(e);
            while (!core::quit_posted() && SDL_PollEvent(&e) != 0) handle_event(e);
        }
        if (core::quit_posted()) break;
        core::serve_queue(false);
        sdl::input_apply_warp();
        sdl::input_refresh_mouse();
        if (sdl::frame_waiting()) sdl::render();
    }
    return core::end_loop();
}

namespace {
// Lives for the whole process, as the queue the raise waits in does.
sdl::PendingRaise g_pending_raise;
}  // namespace

// Called from the single-instance listener: bring the window to the front.
// One raise waiting does for every request that comes before it runs.
namespace sdl {
void raise_main_window() {
    post_raise_once(
        g_pending_raise, [](std::function<void()> job) { core::post_job(std::move(job)); },
        [] {
            SDL_Window* w = window();
            if (w == nullptr) return;
            SDL_RestoreWindow(w);
            SDL_ShowWindow(w);
            SDL_RaiseWindow(w);
        });
}
}  // namespace sdl
