// The one line on standard error that says why the program has no sound: the
// step of the device that failed, on which driver, and the driver's reason.
// Both sound devices say it in the same words, so the start-up's boxes come
// with the same line whichever device is behind them.
#pragma once

#include <string>

#include "plat_types.h"

// The create step: the default output device could not be had.
constexpr char kNoDefaultSoundDevice[] = "cannot open the default sound device";

// The format step: "the default sound device refuses 22050 Hz, 1 channel".
std::string sound_format_refused(u32 rate, u32 channels);

// "veltrane: no sound: WHAT (DRIVER): REASON"; without a driver (none could be
// started) "veltrane: no sound: WHAT: REASON".
void sound_report_failure(const std::string& what, const char* driver, const char* reason);
