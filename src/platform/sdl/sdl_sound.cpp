// The sound device on SDL: SDL's default output device plays the shared mixer.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "common/plat_sound_mixer.h"
#include "plat_sound.h"
#include "sdl_sound_output.h"

namespace {
bool g_created = false;  // the default output device is open (plat_sound_create to release)

// The create step opens the device at the format that the start-up asks of the
// mixer's caps, so its format step keeps the device open as it is.
constexpr u32 kOpeningRate = 44100;
constexpr u32 kOpeningChannels = 2;

// The servicing thread's rest; program lifetime.
std::mutex g_rest_mutex;
std::condition_variable g_rest_changed;
bool g_woken = false;
}

// Opening the default device here tells a machine without one from a device
// that refuses the format later.
bool plat_sound_create() {
    if (g_created) return true;
    g_created = sdl_sound_output_open(kOpeningRate, kOpeningChannels);
    return g_created;
}

bool plat_sound_get_caps(PlatSoundCaps* caps) {
    if (caps == nullptr || !g_created) return false;
    *caps = sound_mixer_caps();
    return true;
}

bool plat_sound_set_primary_format(const PlatSoundFormat& format) {
    if (!g_created || (format.channels != 1 && format.channels != 2)) return false;
    return sdl_sound_output_set_format(format.rate, format.channels);
}

bool plat_sound_start() { return sdl_sound_output_start(); }

void plat_sound_release() {
    sdl_sound_output_close();
    g_created = false;
}

// The real device plays in real time: the servicing thread needs no pacing.
void plat_sound_enter_service_thread() {}
void plat_sound_leave_service_thread() {}

void plat_sound_service_rest(u32 ms) {
    std::unique_lock<std::mutex> hold(g_rest_mutex);
    g_rest_changed.wait_for(hold, std::chrono::milliseconds(ms), [] { return g_woken; });
    g_woken = false;
}

void plat_sound_service_wake() {
    {
        std::lock_guard<std::mutex> hold(g_rest_mutex);
        g_woken = true;
    }
    g_rest_changed.notify_one();
}
