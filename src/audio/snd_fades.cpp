// Sound fades: start operations and the per-frame step.
#include "audio/snd_fades.h"

#include "app/app_system_file.h"
#include "audio/snd_channels.h"

// Per run: zero at start; a play on the channel cancels its fade.
SoundFade g_bgm_fade = {};
SoundFade g_se1_fade = {};
SoundFade g_se0_fade = {};

namespace {

void start_fade(SoundFade& fade, int channel, int frames, int direction) {
    // Direction 0 gives SOUND_FADE_OUT and 1 gives SOUND_FADE_IN.
    fade.mode = direction + 1;
    fade.length = frames;
    fade.elapsed = 0;
    if (fade.mode == SOUND_FADE_IN) snd_set_channel_volume(channel, snd_level_to_volume(0));
}

void step_fade(SoundFade& fade, int channel, int level, void (*stop)()) {
    // Elapsed advances every frame, even while the channel is closed or no fade runs.
    fade.elapsed += 1;
    if (snd_is_channel_open(channel) == 0 || fade.mode == SOUND_FADE_NONE) return;
    // A zero or negative length counts as one frame, so the division below never divides by zero.
    if (fade.length <= 0) fade.length = 1;
    int k = fade.mode == SOUND_FADE_OUT ? fade.length - fade.elapsed : fade.elapsed;
    // Example: level 100, length 4, fading out: elapsed 1 gives 75, elapsed 4 gives 0, elapsed 5
    // gives -25, out of range, which stops the channel.
    int v = level * k / fade.length;
    if (0 <= v && v <= level) {
        snd_set_channel_volume(channel, snd_level_to_volume(v));
    } else if (fade.mode == SOUND_FADE_OUT) {
        stop();
        fade.mode = SOUND_FADE_NONE;
    } else {
        // A fade-in past its length ends at the configured level: elapsed 5 of 4 gives 125, above
        // level 100.
        fade.mode = SOUND_FADE_NONE;
        snd_set_channel_volume(channel, snd_level_to_volume(level));
    }
}

}  // namespace

void snd_fade_bgm(int frames, int direction) { start_fade(g_bgm_fade, kSoundBgm, frames, direction); }
void snd_fade_se1(int frames, int direction) { start_fade(g_se1_fade, kSoundSe1, frames, direction); }
void snd_fade_se0(int frames, int direction) { start_fade(g_se0_fade, kSoundSe0, frames, direction); }

void snd_update_fades() {
    step_fade(g_bgm_fade, kSoundBgm, g_system_record.bgm_volume, snd_stop_bgm);
    step_fade(g_se1_fade, kSoundSe1, g_system_record.se_volume, snd_stop_se1);
    step_fade(g_se0_fade, kSoundSe0, g_system_record.se_volume, snd_stop_se0);
}
