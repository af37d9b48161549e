// Sound channels: BGM, two sound-effect channels and voice.
#pragma once

void snd_stop_voice();
void snd_stop_se1();
void snd_stop_bgm();
// 1 while the voice channel (2) is playing, else 0.
int snd_is_voice_playing();

// Sound start-up: 0 when start-up may go on (with or without sound), nonzero
// when the player chose to stop.
int snd_startup();
void snd_shutdown();
