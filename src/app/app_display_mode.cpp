// Windowed and full-screen display: the switches on the window thread, the
// game thread's requests and the 100 ms timer that carries them out.
#include "app/app_display_mode.h"

#include "app/app_frame.h"
#include "app/app_main.h"
#include "gfx/gfx_device.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_render.h"
#include "plat_thread.h"
#include "plat_window.h"

// Display-mode state; reset at the start of every run (app_run).
s32 g_windowed = 1;
s32 g_mode_switch_pending = 0;
s32 g_fullscreen_settle_ticks = 0;
s32 g_windowed_settle_ticks = 0;
std::atomic<s32> g_settings_display_mode{0};
std::atomic<s32> g_fullscreen_request{0};
std::atomic<s32> g_windowed_request{0};

namespace {

constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;
constexpr s32 kSettleTicks = 2;

void place_captioned_window() {
    plat_window_set_style(PlatWindowStyle::captioned);
    int x = 0, y = 0;
    app_centre_window_rect(kClientWidth, kClientHeight, &x, &y);
    plat_window_place(x, y, g_window_width, g_window_height, false);
}

void place_popup_window() {
    plat_window_set_style(PlatWindowStyle::popup);
    plat_window_place(0, 0, kClientWidth, kClientHeight, true);
}

// A switch that failed: the window comes back as it was, and the request it
// may have served ends, since trying again would fail the same way. It raised
// no display change, so it takes back its count.
void abandon_switch(std::atomic<s32>& request) {
    --g_mode_switch_pending;
    plat_window_show(PlatShow::normal);
    request = 0;
    gfx_after_display_reset();
}

}  // namespace

void app_centre_window_rect(int width, int height, int* x, int* y) {
    int screen_w = 0, screen_h = 0;
    plat_desktop_size(&screen_w, &screen_h);
    *x = (screen_w - width) / 2;
    *y = (screen_h - height) / 2;
}

void app_switch_to_fullscreen() {
    if (g_windowed == 0) return;
    PlatLockGuard hold(g_display_lock);
    ++g_mode_switch_pending;  // its display change comes as a posted message
    plat_window_show(PlatShow::hide);
    gfx_before_display_reset();
    gfx_query_desktop_mode();
    GfxDisplayMode mode;
    if (gfx_find_display_mode(kClientWidth, kClientHeight, &mode) == 0 || !plat_set_fullscreen(true)) {
        abandon_switch(g_fullscreen_request);
        return;
    }
    gfx_reset_device();
    plat_window_set_style(PlatWindowStyle::popup);
    g_adjusted_rect = plat_window_adjust_rect(kClientWidth, kClientHeight, PlatWindowStyle::popup);
    plat_window_place(0, 0, kClientWidth, kClientHeight, true);
    gfx_render_frame();
    g_windowed = 0;
    g_settings_display_mode = 1;
    g_fullscreen_settle_ticks = kSettleTicks;
    gfx_after_display_reset();
}

void app_switch_to_windowed() {
    if (g_windowed != 0) return;
    PlatLockGuard hold(g_display_lock);
    ++g_mode_switch_pending;  // its display change comes as a posted message
    plat_window_show(PlatShow::hide);
    gfx_before_display_reset();
    if (!plat_set_fullscreen(false)) {
        abandon_switch(g_windowed_request);
        return;
    }
    gfx_reset_device();
    place_captioned_window();
    gfx_render_frame();
    g_windowed = 1;
    g_settings_display_mode = 0;
    g_windowed_settle_ticks = kSettleTicks;
    gfx_after_display_reset();
}

void app_display_mode_tick() {
    if (g_fullscreen_settle_ticks != 0 && --g_fullscreen_settle_ticks == 0)
        plat_send_message(WM_USER_FULLSCREEN_SETTLED, 0, 0);
    if (g_windowed_settle_ticks != 0 && --g_windowed_settle_ticks == 0)
        plat_send_message(WM_USER_WINDOWED_SETTLED, 0, 0);
    // A request for the mode already in force, with no settle message left
    // to come, is complete now (otherwise the asking thread would wait for ever).
    if (g_fullscreen_request == 1) {
        if (g_windowed == 0 && g_fullscreen_settle_ticks == 0) g_fullscreen_request = 0;
        else app_switch_to_fullscreen();
    }
    if (g_windowed_request == 1) {
        if (g_windowed != 0 && g_windowed_settle_ticks == 0) g_windowed_request = 0;
        else app_switch_to_windowed();
    }
}

// A settle message of a switch that a later one has undone (Alt+Enter pressed
// again within two ticks) leaves the window as the later switch placed it; it
// still ends the request.
void app_settle_fullscreen() {
    if (g_windowed == 0) place_popup_window();
    g_fullscreen_request = 0;
}

void app_settle_windowed() {
    if (g_windowed != 0) {
        place_captioned_window();
        plat_window_to_foreground();
    }
    g_windowed_request = 0;
}

namespace {
// Waits until the window thread has completed the request (or quitting began:
// the next frame step then ends the thread).
void wait_request(std::atomic<s32>& request) {
    request = 1;
    while (request != 0 && g_quit_requested == 0) plat_sleep_ms(1);
}
}  // namespace

void app_request_fullscreen_and_wait() { wait_request(g_fullscreen_request); }
void app_request_windowed_and_wait() { wait_request(g_windowed_request); }
