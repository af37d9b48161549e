// Movie playback: one movie file decoded on its own thread, its video scaled
// to the 640x480 frame and shown in place of the game frame (plat_present_frame),
// its sound mixed into the sound output through a streaming buffer.
//
// Frames are shown by the sound's play cursor (the audio clock), or by the
// millisecond clock when the movie has no sound or plays silent. The game
// thread drives playback by polling once a frame; the poll presents the frame
// that is due. On the headless backend both clocks are virtual and the poll
// waits for the decoder, so a run shows the same frames every time.
#pragma once

#include "plat_types.h"

struct PlatMovie;

enum class PlatMovieEvent {
    none,        // still playing
    complete,    // the last frame and sound have been shown and heard
    user_abort,  // playback was stopped
    error,       // the file broke off while decoding
};

// Opens a movie file (any container FFmpeg reads, with a video stream); null
// when it cannot be opened or holds no decodable video.
PlatMovie* plat_movie_open(const char* path);
// Starts the decoder and the sound. volume: hundredths of a decibel (0 full,
// -10,000 silent); with_sound false plays the movie silent. False on failure.
bool plat_movie_start(PlatMovie* movie, s32 volume, bool with_sound);
// Presents the frame that is due and reports how playback stands.
PlatMovieEvent plat_movie_poll(PlatMovie* movie);
// Shows the current movie frame again (on a repaint of the window).
void plat_movie_repaint(PlatMovie* movie);
// Stops playback and frees the movie (null is ignored).
void plat_movie_close(PlatMovie* movie);

// What an open movie has done so far (tests and benchmarks).
struct PlatMovieStats {
    u32 frames_decoded = 0;
    u32 frames_presented = 0;
    u64 audio_frames = 0;  // 44,100 Hz stereo frames resampled
    double fps = 0;        // the video stream's frame rate
    double duration_s = 0; // the container's duration
};
PlatMovieStats plat_movie_stats(const PlatMovie* movie);

// Decodes the whole file as fast as possible to 640x480 frames and resampled
// sound, without presenting anything (benchmarks). False when it cannot be opened.
bool plat_movie_decode_all(const char* path, PlatMovieStats* stats);
