// Movie playback: the one movie file "MOV00001.MPG" of the current folder,
// played over the whole frame until it ends or the player breaks it off.
#pragma once

#include <atomic>

#include "plat_types.h"

enum MovieState : s32 {
    MOVIE_IDLE = 0,
    MOVIE_STOPPING = 1,
    MOVIE_PLAYING = 2,
    MOVIE_OPENING = 4,
};

// Per run; written by the game thread only, read by the frame step and the paint handler.
extern std::atomic<s32> g_movie_state;

// Plays the movie (whatever the number) and returns when it is over: at its
// end, or when Enter or Home is newly pressed.
void mov_play_movie(int number);
// Opens the file and starts playback: 1 when playing, 0 on failure.
int mov_start(const char* file_name);
// 1 when the movie has ended (or none could be started), else 0.
int mov_poll_finished();
// Stops playback and releases everything.
void mov_stop();

// 0 no movie open, 4 opening, 2 playing, 1 stopping.
int mov_get_state();
// Repaints the movie while it plays (window thread).
void mov_on_paint();
