// The SDL audio output: SDL's audio callback runs the shared mixer.
#include "sdl_sound_output.h"

#include <SDL.h>

#include "common/plat_sound_mixer.h"
#include "common/sound_failure_line.h"
#include "sdl_thread_check.h"

namespace {
// Per open output: set by sdl_sound_output_open, cleared by close.
SDL_AudioDeviceID g_device = 0;
// True while this file holds SDL's audio subsystem, so that close quits it only once and an open
// after a failed one starts it again.
bool g_subsystem = false;
// The format that fill mixes at; open_default_device sets these before the device exists, and
// set_format compares against them to skip a reopen.
u32 g_channels = 2;
u32 g_rate = 44100;

// Runs on SDL's audio thread. len counts bytes of 16-bit samples, so frames = len / (2 *
// channels): for example, 4096 bytes in stereo give 1024 frames.
void SDLCALL fill(void*, Uint8* stream, int len) {
    u32 frames = static_cast<u32>(len) / (2 * g_channels);
    sound_mixer_mix(reinterpret_cast<s16*>(stream), frames, g_rate, g_channels);
}

// Opens SDL's default output device (paused); false when it cannot be had.
bool open_default_device(u32 rate, u32 channels) {
    g_rate = rate;
    // Anything other than 1 is taken as stereo, so asking for 6 channels opens 2.
    g_channels = channels == 1 ? 1 : 2;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(rate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(g_channels);
    want.samples = 1024;
    want.callback = fill;
    SDL_AudioSpec have{};
    // With no changes allowed, SDL converts to the hardware itself, so fill always sees the format
    // asked for.
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    return g_device != 0;
}
}  // namespace

bool sdl_sound_output_open(u32 rate, u32 channels) {
    sdl::expect_window_thread();
    // A second open while a device is open is refused; the first device stays as it is.
    if (g_device != 0) return false;
    if (!g_subsystem) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            sdl_sound_report_failure("cannot start SDL's sound");
            return false;
        }
        g_subsystem = true;
    }
    if (open_default_device(rate, channels)) return true;
    sdl_sound_report_failure(kNoDefaultSoundDevice);
    sdl_sound_output_close();  // a create step that failed leaves nothing to release
    return false;
}

bool sdl_sound_output_set_format(u32 rate, u32 channels) {
    sdl::expect_window_thread();
    if (g_device == 0) return false;
    // Channels are normalised as open_default_device does, so asking for 5 while stereo runs
    // counts as unchanged and keeps the device.
    if (rate == g_rate && (channels == 1 ? 1u : 2u) == g_channels) return true;
    // The old device is closed before the reopen; if the reopen fails, g_device stays 0, so start
    // and set_format answer false from then on.
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
    if (open_default_device(rate, channels)) return true;
    sdl_sound_report_failure(sound_format_refused(rate, channels));
    return false;
}

bool sdl_sound_output_start() {
    sdl::expect_window_thread();
    if (g_device == 0) return false;
    // Unpausing lets SDL's callback begin pulling from the mixer.
    SDL_PauseAudioDevice(g_device, 0);
    return true;
}

void sdl_sound_output_close() {
    sdl::expect_window_thread();
    if (g_device != 0) SDL_CloseAudioDevice(g_device);
    g_device = 0;
    // The flags are cleared as each piece goes, so a second close does nothing.
    if (g_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_subsystem = false;
}

void sdl_sound_report_failure(const std::string& what) {
    sdl::expect_window_thread();
    const char* driver = SDL_GetCurrentAudioDriver();
    // A label is built only when SDL names a driver; otherwise null is passed and the line names
    // no driver.
    const std::string label = driver != nullptr ? std::string("SDL audio driver ") + driver : std::string();
    sound_report_failure(what, driver != nullptr ? label.c_str() : nullptr, SDL_GetError());
}
