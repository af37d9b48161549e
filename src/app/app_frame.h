// The frame step of the game thread, the timed waits, and the display lock
// held while drawing.
#pragma once

#include "plat_thread.h"

// Taken by the frame step, the repaint and the display-mode switches.
extern PlatLock* g_display_lock;
extern u32 g_frame_count;     // frame steps since start
extern u32 g_frame_deadline;  // clock time before which the next frame step may not end

constexpr u32 APP_FRAME_MS = 17;

// Lets one frame pass: pauses while the program is inactive, polls input,
// draws, counts the frame and paces to 17 ms. Ends the game thread (by
// throwing VmThreadExit) once quitting was confirmed.
void app_frame_step();
// Steps frames until ms have passed (at least one frame).
void app_wait(u32 ms);
// As app_wait, but ends early on Enter pressed, Ctrl held or skip mode.
void app_wait_skippable(u32 ms);

// Thrown by the frame step to end the game thread; caught at the thread's top.
struct VmThreadExit {};
