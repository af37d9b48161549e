// Controls of the software device for the headless runner and the tests:
// what the pretend adapter accepts, failures to inject, and frame dumps.
// Nothing in the game includes this header.
#pragma once

#include <string>
#include <vector>

#include "plat_device.h"

struct HeadlessDeviceConfig {
    bool adapter_create_fails = false;
    bool hal_caps = true;               // the hardware device type is reported
    bool ref_caps = true;               // the reference device type is reported
    bool create_hal_hardware_vp = true; // which creation attempts succeed
    bool create_hal_software_vp = true;
    bool create_ref = true;
    bool display_mode_readable = true;
    PlatDisplayMode desktop{1024, 768, 60, PLAT_FMT_X8R8G8B8};
    std::vector<PlatDisplayMode> modes{{640, 480, 60, PLAT_FMT_X8R8G8B8},
                                       {800, 600, 60, PLAT_FMT_X8R8G8B8},
                                       {1024, 768, 60, PLAT_FMT_X8R8G8B8}};
    // Texture formats the device accepts (any order).
    std::vector<u32> texture_formats{PLAT_FMT_A8R8G8B8, PLAT_FMT_A4R4G4B4, PLAT_FMT_A1R5G5B5,
                                     PLAT_FMT_X8R8G8B8, PLAT_FMT_R5G6B5};
    int present_failures = 0;       // the next N presents fail (a lost device)
    int reset_failures = 0;         // the next N resets fail
    int texture_lock_failures = 0;  // the next N texture locks fail
    int texture_create_failures = 0;
    // The desktop's refresh rate and the display settings of the primary display
    // (width, height, depth, refresh).
    PlatDesktopMode desktop_settings{1024, 768, 32, 60};
    std::vector<PlatDesktopMode> display_settings{{640, 480, 16, 60}, {640, 480, 32, 60}, {640, 480, 32, 75},
                                                  {800, 600, 32, 60}, {1024, 768, 32, 60}};
};

// Replaces the device configuration (takes effect for adapters and devices made afterwards,
// and for the failure counters at once).
void headless_configure_device(const HeadlessDeviceConfig& config);

// Frame dumps: the frame shown in the window during frame step `frame` (from 1),
// drawn by the device or by the movie, is written to `path` as PNG. A later
// present in the same frame step overwrites it; a step that presented nothing
// new dumps the frame still on screen.
struct HeadlessFrameDump {
    u32 frame = 0;
    std::string path;
    std::string write_error;  // why the file could not be written when its frame was shown; empty otherwise
};
void headless_set_frame_dumps(const std::vector<HeadlessFrameDump>& dumps);
// Dumps not written: their frame was never presented, or (write_error set) it
// was shown but the file could not be written.
std::vector<HeadlessFrameDump> headless_missing_frame_dumps();
// Writes a width x height ARGB frame as an RGB PNG file; false on failure, with
// errno telling why and no part of the file left behind.
bool headless_write_png(const std::string& path, const u32* argb, int width, int height);
// Number of frames presented since the last headless_set_frame_dumps.
u32 headless_presented_count();
