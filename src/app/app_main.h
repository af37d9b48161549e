// The window thread: start-up, the window procedure, shutdown, and the flags
// it shares with the game thread.
#pragma once

#include <atomic>

#include "plat_types.h"

extern std::atomic<s32> g_app_active;       // nonzero while the application is active
extern std::atomic<s32> g_pause_minimized;  // nonzero while the window is minimized
extern std::atomic<s32> g_pause_modal;      // nonzero while the quit prompt is open
extern std::atomic<s32> g_quit_requested;   // quitting confirmed; the game thread ends at its next frame step

// Runs the whole program on the calling (main) thread; returns the exit code's source (0 or 1).
int app_run();
