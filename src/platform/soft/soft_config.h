// State shared by the software device's files: the pretend adapter's configuration.
#pragma once

#include <mutex>

#include "testing/plat_headless_device.h"

namespace soft {

// The configuration in force; guard with config_mutex() when reading several fields.
HeadlessDeviceConfig& config();
std::mutex& config_mutex();
// Takes one injected failure from a counter; true when this call must fail.
bool take_failure(int HeadlessDeviceConfig::*counter);

}  // namespace soft
