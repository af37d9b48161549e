// Shared set-up of the sound tests: the headless device driven by the test's own
// virtual clock, and fixtures encoded with the tools' Ogg encoder.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/snd_ogg_stream.h"
#include "testing/plat_headless.h"
#include "plat_sound.h"
#include "plat_thread.h"
#include "vt_ogg.h"

// Opens the headless device at 44,100 Hz stereo with the calling thread as the clock.
inline void open_test_device() {
    headless_configure(HeadlessConfig{});
    plat_set_clock_thread();
    ASSERT_TRUE(plat_sound_create());
    PlatSoundFormat primary;
    ASSERT_TRUE(plat_sound_set_primary_format(primary));
    ASSERT_TRUE(plat_sound_start());
}

// The decoder's conversion applied to a reference decode.
inline std::vector<s16> to_s16(const std::vector<float>& samples) {
    std::vector<s16> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) out[i] = snd_ogg_sample_to_s16(samples[i]);
    return out;
}

// Root mean square of samples [from, to) of one channel of interleaved stereo.
inline double rms(const std::vector<s16>& stereo, size_t from_frame, size_t to_frame, int channel) {
    double sum = 0;
    for (size_t f = from_frame; f < to_frame; ++f) {
        double v = stereo[f * 2 + channel];
        sum += v * v;
    }
    return to_frame > from_frame ? std::sqrt(sum / static_cast<double>(to_frame - from_frame)) : 0.0;
}
