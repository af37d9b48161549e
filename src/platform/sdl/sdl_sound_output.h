// The SDL audio output that plays the shared mixer (used by the SDL sound
// device and by its test).
#pragma once

#include "plat_types.h"

// Opens the default output at rate and channels (16-bit), pulling from the
// mixer in SDL's audio callback; paused until started. SDL converts to the
// hardware's own format when it differs. A failure is said in one line with
// SDL's reason (sdl_sound_report_failure).
bool sdl_sound_output_open(u32 rate, u32 channels);
bool sdl_sound_output_start();
void sdl_sound_output_close();

// Says in one line why there is no sound: what failed and SDL's reason.
void sdl_sound_report_failure(const char* what);
