// The SDL audio output that plays the shared mixer (used by the SDL sound
// device and by its test).
#pragma once

#include <string>

#include "plat_types.h"

// Starts SDL's sound and opens its default output device at rate and channels
// (16-bit), pulling from the mixer in SDL's audio callback; paused until
// started. SDL converts to the hardware's own format when it differs. False
// when SDL's sound cannot start or the default device cannot be had, said in
// one line with SDL's reason (sdl_sound_report_failure).
bool sdl_sound_output_open(u32 rate, u32 channels);
// Puts the open output at rate and channels: kept as it is when it already
// runs so, otherwise opened again so. False, said in one line, when the device
// refuses them (or none is open).
bool sdl_sound_output_set_format(u32 rate, u32 channels);
bool sdl_sound_output_start();
// Closes the device and SDL's sound.
void sdl_sound_output_close();

// Says in one line why there is no sound: what failed and SDL's reason.
void sdl_sound_report_failure(const std::string& what);
