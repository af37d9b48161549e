// The window thread: start-up, the window procedure, shutdown, and the flags
// it shares with the game thread.
#pragma once

#include <atomic>

#include "plat_types.h"
#include "plat_window.h"

// Cross-thread flags: written by the window procedure, polled by the game thread.
extern std::atomic<s32> g_app_active;       // nonzero while the application is active
extern std::atomic<s32> g_pause_minimized;  // nonzero while the window is minimized
extern std::atomic<s32> g_pause_modal;      // nonzero while the quit prompt is open
extern std::atomic<s32> g_quit_requested;   // quitting confirmed; the game thread ends at its next frame step
// Answers to the questions WM_USER+5/6/7: 1 yes, 0 no.
extern std::atomic<s32> g_title_answer;
extern std::atomic<s32> g_rollback_answer;
extern std::atomic<s32> g_overwrite_answer;

// Window-thread state, set up by app_init and kept for the run.
extern s32 g_screen_saver_was_on;
extern u32 g_timer_period;        // finest timer period in ms; all bits set until known
extern s32 g_window_width;        // outer size of the captioned window with a 640x480 client area
extern s32 g_window_height;
extern PlatRect g_adjusted_rect;  // outer rectangle of a 640x480 client area in the current style
extern s32 g_repaint_disabled;    // set by the first outside display change seen windowed

// Window messages of the game's own protocol.
enum : u32 {
    WM_USER_FULLSCREEN_SETTLED = PLAT_WM_USER + 3,
    WM_USER_WINDOWED_SETTLED = PLAT_WM_USER + 4,
    WM_USER_ASK_TITLE = PLAT_WM_USER + 5,
    WM_USER_ASK_ROLLBACK = PLAT_WM_USER + 6,
    WM_USER_ASK_OVERWRITE = PLAT_WM_USER + 7,
};

// Start-up step numbers that app_init returns on failure.
enum : int {
    APP_INIT_ALREADY_RUNNING = 1,
    APP_INIT_OS_VERSION = 2,
    APP_INIT_CDROM = 3,
    APP_INIT_COLOUR_DEPTH = 4,
    APP_INIT_WINDOW_CLASS = 6,
    APP_INIT_WINDOW = 8,
    APP_INIT_SCREEN_SAVER = 9,
    APP_INIT_DIRECT3D = 10,
    APP_INIT_SOUND = 11,
    APP_INIT_DIRECTINPUT = 12,
};

// Runs the whole program on the calling (main) thread; returns 0 or 1.
int app_run();
// Start-up in its fixed order; 0 on success or the number of the failing step.
int app_init();
PlatResult app_window_proc(u32 message, PlatWParam wparam, PlatLParam lparam);
// Records whether the screen saver is on and switches it off; returns 0.
int app_disable_screen_saver();
void app_shutdown();
// Puts every flag and counter of the window thread back to its start value (start of a run).
void app_reset_run_state();
// Joins the game and glyph-cache threads a run left ended but not joined.
void app_join_run_threads();
