// Ogg Vorbis for the tools and tests: encoding PCM with libvorbisenc, reference
// decoding with libvorbisfile, and simple generated sounds.
#pragma once

#include <vector>

#include "plat_types.h"

// Encodes interleaved float samples (-1..1) as an Ogg Vorbis file (VBR, quality
// -0.1..1). The stream serial number is fixed, so the bytes are the same every time.
std::vector<u8> vt_ogg_encode(const std::vector<float>& interleaved, int channels, int rate,
                              float quality = 0.4f);
// Decodes a whole file with libvorbisfile's float output; empty on failure.
// channels_out and rate_out (optional) receive the stream's format.
std::vector<float> vt_ogg_decode_reference(const std::vector<u8>& file, int* channels_out = nullptr,
                                           int* rate_out = nullptr);
// Decodes a whole file with libvorbisfile, converting each sample with
// convert into a block of 16-bit samples; returns the sum of all samples
// (0 on failure). For comparisons and benchmarks.
s64 vt_ogg_reference_sum(const std::vector<u8>& file, s16 (*convert)(float));
// A sine tone of frames frames, the same on every channel.
std::vector<float> vt_tone(double hz, double amplitude, int frames, int channels, int rate);

// A note of a melody: frequency (0 rest) and length.
struct VtNote {
    double hz;
    int ms;
};
// Plays notes one after another with a short attack and release (each channel alike).
std::vector<float> vt_melody(const std::vector<VtNote>& notes, double amplitude, int channels, int rate);
