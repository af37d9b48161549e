// What the display reports to the software device's adapter. Each backend
// defines display(): the real one asks the window system, the headless one
// reports its configuration.
#pragma once

#include <vector>

#include "plat_device.h"

namespace soft {

struct DisplayReport {
    bool desktop_readable = true;
    PlatDisplayMode desktop;                   // the desktop's mode
    std::vector<PlatDisplayMode> modes;        // the adapter's mode list
    PlatDesktopMode desktop_settings;          // the desktop's settings (its refresh rate)
    std::vector<PlatDesktopMode> settings;     // the primary display's settings list
};
DisplayReport display();

}  // namespace soft
