// The SDL sound device's steps: SDL's default output device playing the shared mixer.
#include "sdl_sound_device.h"

#include "common/plat_sound_mixer.h"
#include "sdl_sound_output.h"

namespace {
bool g_created = false;  // the default output device is open (sdl_sound_device_release to close)

// The create step opens the device at the format that the start-up asks of the
// mixer's caps, so its format step keeps the device open as it is.
constexpr u32 kOpeningRate = 44100;
constexpr u32 kOpeningChannels = 2;
}  // namespace

// Opening the default device here tells a machine without one from a device
// that refuses the format later.
bool sdl_sound_device_create() {
    if (g_created) return true;
    g_created = sdl_sound_output_open(kOpeningRate, kOpeningChannels);
    return g_created;
}

bool sdl_sound_device_caps(PlatSoundCaps* caps) {
    if (caps == nullptr || !g_created) return false;
    *caps = sound_mixer_caps();
    return true;
}

bool sdl_sound_device_set_format(const PlatSoundFormat& format) {
    if (!g_created || (format.channels != 1 && format.channels != 2)) return false;
    return sdl_sound_output_set_format(format.rate, format.channels);
}

bool sdl_sound_device_start() { return sdl_sound_output_start(); }

void sdl_sound_device_release() {
    sdl_sound_output_close();
    g_created = false;
}
