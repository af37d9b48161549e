// The sound device on SDL: the output at the primary format plays the shared mixer.
#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "common/plat_sound_mixer.h"
#include "plat_sound.h"
#include "sdl_sound_output.h"

namespace {
bool g_created = false;  // the audio subsystem is up (plat_sound_create to release)

// The servicing thread's rest; program lifetime.
std::mutex g_rest_mutex;
std::condition_variable g_rest_changed;
bool g_woken = false;
}

bool plat_sound_create() {
    if (g_created) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        sdl_sound_report_failure("cannot start SDL's sound");
        return false;
    }
    g_created = true;
    return true;
}

bool plat_sound_get_caps(PlatSoundCaps* caps) {
    if (caps == nullptr || !g_created) return false;
    *caps = sound_mixer_caps();
    return true;
}

bool plat_sound_set_primary_format(const PlatSoundFormat& format) {
    if (!g_created || (format.channels != 1 && format.channels != 2)) return false;
    sdl_sound_output_close();
    return sdl_sound_output_open(format.rate, format.channels);
}

bool plat_sound_start() { return sdl_sound_output_start(); }

void plat_sound_release() {
    sdl_sound_output_close();
    if (g_created) SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
