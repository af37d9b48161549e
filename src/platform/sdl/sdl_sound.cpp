// The sound device on SDL: SDL's default output device plays the shared mixer.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "plat_sound.h"
#include "sdl_sound_device.h"

namespace {
// The servicing thread's rest; program lifetime.
std::mutex g_rest_mutex;
std::condition_variable g_rest_changed;
bool g_woken = false;
}  // namespace

bool plat_sound_create() { return sdl_sound_device_create(); }
bool plat_sound_get_caps(PlatSoundCaps* caps) { return sdl_sound_device_caps(caps); }
bool plat_sound_set_primary_format(const PlatSoundFormat& format) { return sdl_sound_device_set_format(format); }
bool plat_sound_start() { return sdl_sound_device_start(); }
void plat_sound_release() { sdl_sound_device_release(); }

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
