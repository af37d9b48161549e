// The software mixer shared by the sound backends: every playing buffer is
// resampled to the output rate, mapped to its channels and summed with clamping.
#pragma once

#include "plat_sound.h"

// Mixes the next frames of every playing buffer into out (frames × channels
// interleaved samples), moving the play cursors and setting the notifications
// they pass. channels is 1 or 2.
void sound_mixer_mix(s16* out, u32 frames, u32 rate, u32 channels);
// True while a playing buffer has position notifications (someone refills it).
bool sound_mixer_streaming();
// What the mixer can play: every backend's device reports this (the mix is
// converted to whatever the hardware takes).
PlatSoundCaps sound_mixer_caps();
