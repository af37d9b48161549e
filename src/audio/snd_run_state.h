// Sound and movies' process-wide state: its reset to a first start's values.
#pragma once

#include "app/app_run_state.h"

// Per run: the sound system and its worker (given back when open), the loaded
// files, the mailbox, the fades and the movie as a fresh process holds them.
void snd_reset_run_state();
SubsystemState snd_run_state();

// The state of one file each, kept there.
void snd_reset_channels_state();  // snd_channels.cpp
void mov_reset_player_state();    // mov_player.cpp
