// The frame step of the game thread and the display lock it holds while drawing.
#pragma once

#include "plat_thread.h"

// Taken by the frame step, the repaint and the display-mode switches.
extern PlatLock* g_display_lock;

// Lets one frame pass: pauses while the program is inactive, polls input,
// draws, counts the frame and paces to 17 ms. Ends the game thread (by
// throwing VmThreadExit) once quitting was confirmed.
void app_frame_step();

// Thrown by the frame step to end the game thread; caught at the thread's top.
struct VmThreadExit {};
