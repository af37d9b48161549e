// Windowed and full-screen display: the switches, the game thread's requests
// and the 100 ms timer that carries them out.
#pragma once

#include <atomic>

#include "plat_types.h"

// Touched only on the window thread.
extern s32 g_windowed;                 // 1 windowed (at start), 0 full screen
// The switches' own display changes not seen yet: each switch posts its own,
// and a quick second switch (Alt+Enter repeating) can come before the first
// one's message is served, so one flag would take the second for an outside change.
extern s32 g_mode_switch_pending;
extern s32 g_fullscreen_settle_ticks;  // timer ticks until WM_USER+3
extern s32 g_windowed_settle_ticks;    // timer ticks until WM_USER+4
// Read and written by the system menu on the game thread; every switch sets it.
extern std::atomic<s32> g_settings_display_mode;  // 0 windowed, 1 full screen
// Set by the game thread, cleared by the settle messages (or a switch that can never succeed).
extern std::atomic<s32> g_fullscreen_request;
extern std::atomic<s32> g_windowed_request;

constexpr u32 APP_MODE_TIMER_ID = 1;
constexpr u32 APP_MODE_TIMER_PERIOD_MS = 100;

void app_switch_to_fullscreen();
void app_switch_to_windowed();
// The 100 ms tick (WM_TIMER of timer 1).
void app_display_mode_tick();
// The settle messages WM_USER+3 and WM_USER+4.
void app_settle_fullscreen();
void app_settle_windowed();
// Game thread: ask for a switch and wait until it has settled.
void app_request_fullscreen_and_wait();
void app_request_windowed_and_wait();
// Outer rectangle of the window centred on the desktop for its size.
void app_centre_window_rect(int width, int height, int* x, int* y);
