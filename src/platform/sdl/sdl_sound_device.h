// The SDL sound device's steps, in the order the start-up takes them: create
// (SDL's sound and its default output device), caps, primary format, start,
// release. The platform's device calls are these (sdl_sound.cpp); they stand
// under names of their own so that their test runs them beside the headless
// backend.
#pragma once

#include "plat_sound.h"

// False, said in one line with SDL's reason, when SDL's sound cannot start or
// its default output device cannot be had; nothing is left open then.
bool sdl_sound_device_create();
// The caps, format and start steps answer false unless create succeeded.
bool sdl_sound_device_caps(PlatSoundCaps* caps);
bool sdl_sound_device_set_format(const PlatSoundFormat& format);
bool sdl_sound_device_start();
void sdl_sound_device_release();
