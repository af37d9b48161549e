// Stand-in for the sound channels: silence.
#include "audio/snd_channels.h"

void snd_stop_voice() {}
void snd_stop_se1() {}
void snd_stop_bgm() {}
int snd_is_voice_playing() { return 0; }
int snd_startup() { return 0; }
void snd_shutdown() {}
