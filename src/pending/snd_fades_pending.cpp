// Stand-in for the sound fades: nothing fades.
#include "audio/snd_fades.h"

void snd_update_fades() {}
