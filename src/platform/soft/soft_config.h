// State shared by the software device's files: the pretend adapter's
// configuration and the observer that sees every presented frame.
#pragma once

#include <mutex>

#include "testing/plat_headless_device.h"

namespace soft {

// The configuration in force; guard with config_mutex() when reading several fields.
HeadlessDeviceConfig& config();
std::mutex& config_mutex();
// Takes one injected failure from a counter; true when this call must fail.
bool take_failure(int HeadlessDeviceConfig::*counter);

// Called with every presented frame (headless frame dumps); may be null.
using PresentObserver = void (*)(const u32* argb, int width, int height);
void set_present_observer(PresentObserver observer);
PresentObserver present_observer();

}  // namespace soft
