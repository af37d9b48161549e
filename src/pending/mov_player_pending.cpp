// Stand-in for movie playback: no movie is ever open.
#include "audio/mov_player.h"

int mov_get_state() { return 0; }
void mov_on_paint() {}
