// Sound channels: BGM, two sound-effect channels and voice.
#pragma once

void snd_stop_voice();
void snd_stop_se1();
void snd_stop_bgm();
