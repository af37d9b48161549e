// Sound fades: BGM and the two sound-effect channels fade in or out over frames.
#pragma once

#include "plat_types.h"

enum SoundFadeMode : s32 { SOUND_FADE_NONE = 0, SOUND_FADE_OUT = 1, SOUND_FADE_IN = 2 };

struct SoundFade {
    s32 mode;     // SoundFadeMode
    s32 length;   // frames
    s32 elapsed;  // frames since the fade started
};

// Per run: zero at start; a play on the channel cancels its fade.
extern SoundFade g_bgm_fade;
extern SoundFade g_se1_fade;
extern SoundFade g_se0_fade;

// direction 0 fades out (then stops the channel), 1 fades in to the configured level.
void snd_fade_bgm(int frames, int direction);
void snd_fade_se1(int frames, int direction);
void snd_fade_se0(int frames, int direction);
// One frame of every fade; called by the frame step.
void snd_update_fades();
