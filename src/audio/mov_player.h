// Movie playback.
#pragma once

// 0 no movie open, 1 opening, 2 playing, 3 stopping.
int mov_get_state();
// Repaints the movie while it plays.
void mov_on_paint();
