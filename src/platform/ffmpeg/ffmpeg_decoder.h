// Demuxing and decoding of a movie file: video frames scaled to 640x480
// 0xAARRGGBB, sound resampled to 44,100 Hz stereo 16-bit.
#pragma once

#include <functional>

#include "plat_types.h"

struct MovieDecoder;

constexpr int kMovieWidth = 640;
constexpr int kMovieHeight = 480;
constexpr int kMovieAudioRate = 44100;

struct MovieDecoderSinks {
    std::function<void(const u32* argb, double pts_s)> video;      // one 640x480 frame
    std::function<void(const s16* stereo, int frames)> audio;      // interleaved samples
};

// Null when the file cannot be opened or holds no decodable video stream.
MovieDecoder* movie_decoder_open(const char* path);
void movie_decoder_close(MovieDecoder* decoder);
bool movie_decoder_has_audio(const MovieDecoder* decoder);
double movie_decoder_fps(const MovieDecoder* decoder);
double movie_decoder_duration(const MovieDecoder* decoder);

enum class MovieDecodeStep { more, end, error };
// Reads one packet and hands what it decodes to the sinks; at the end of the
// file the decoders are drained first.
MovieDecodeStep movie_decoder_step(MovieDecoder* decoder, const MovieDecoderSinks& sinks);
