// Ogg Vorbis decoding speed: OggStream's decode path (sync, stream and synthesis
// layers into 16-bit PCM) beside libvorbisfile on the same 3-minute stereo file,
// and the mixer's cost per second of output.
#include <benchmark/benchmark.h>

#include <vector>

#include "audio/snd_ogg_stream.h"
#include "common/plat_sound_mixer.h"
#include "testing/plat_headless.h"
#include "plat_sound.h"
#include "vt_ogg.h"

namespace {

// The file is built on the first call and kept in a function-local static, so its encoding cost
// stays outside every timed loop and both decode benchmarks read the same bytes.
const std::vector<u8>& three_minutes() {
    static const std::vector<u8> file = [] {
        // A chord that changes every half second, so every block carries real content.
        std::vector<VtNote> notes;
        const double roots[] = {220.0, 246.9, 261.6, 293.7, 329.6, 349.2};
        // Each run of six notes alternates octave: i = 7 gives roots[1] × (1 + (7/6) % 2) = 246.9
        // × 2 = 493.8, and i = 13 gives (13/6) % 2 = 0, back to 246.9.
        for (int i = 0; i < 360; ++i) notes.push_back({roots[i % 6] * (1 + (i / 6) % 2), 500});
        std::vector<float> left = vt_melody(notes, 0.3, 1, 44100);
        std::vector<float> stereo(left.size() * 2);
        for (size_t f = 0; f < left.size(); ++f) {
            stereo[2 * f] = left[f];
            // The right channel reads the left 1,000 frames ahead, wrapping past the end through
            // the modulo, and at 0.8 of its level, so the two channels differ.
            stereo[2 * f + 1] = left[(f + 1000) % left.size()] * 0.8f;
        }
        return vt_ogg_encode(stereo, 2, 44100, 0.5f);
    }();
    return file;
}

// The static means device setup runs once per process for both benchmarks that need it; a failure
// is kept too, and later calls return false without retrying.
bool open_device() {
    static const bool ok = [] {
        headless_configure(HeadlessConfig{});
        PlatSoundFormat primary;
        // The && chain sets the format only after creation succeeds and starts only after both
        // succeed.
        return plat_sound_create() && plat_sound_set_primary_format(primary) && plat_sound_start();
    }();
    return ok;
}

void BM_OggStreamDecode(benchmark::State& state) {
    const std::vector<u8>& file = three_minutes();
    if (!open_device()) {
        state.SkipWithError("no sound device");
        return;
    }
    std::vector<u8> region(kOggDefaultHalfSize);
    u64 bytes = 0;
    for (auto _ : state) {
        // A fresh stream each iteration makes every pass decode the whole file from its start.
        OggStream s;
        snd_ogg_stream_attach(s, file.data(), static_cast<u32>(file.size()), 0);
        if (snd_ogg_stream_open_and_play(s) == 0) {
            state.SkipWithError("open failed");
            return;
        }
        u32 got;
        while ((got = snd_ogg_stream_read_pcm(s, region.data(), static_cast<u32>(region.size()))) > 0) bytes += got;
        benchmark::DoNotOptimize(region.data());
        snd_ogg_stream_close(s);
    }
    state.SetBytesProcessed(static_cast<s64>(bytes));
}
BENCHMARK(BM_OggStreamDecode)->Unit(benchmark::kMillisecond);

void BM_VorbisfileDecode(benchmark::State& state) {
    const std::vector<u8>& file = three_minutes();
    for (auto _ : state) benchmark::DoNotOptimize(vt_ogg_reference_sum(file, snd_ogg_sample_to_s16));
    // Output is not counted here but taken as 180 s × 44,100 frames × 4 bytes, which is 31,752,000
    // bytes per iteration.
    state.SetBytesProcessed(static_cast<s64>(state.iterations()) * 180 * 44100 * 4);
}
BENCHMARK(BM_VorbisfileDecode)->Unit(benchmark::kMillisecond);

// One second of 44,100 Hz stereo output from four playing buffers (two resampled).
void BM_MixOneSecond(benchmark::State& state) {
    if (!open_device()) {
        state.SkipWithError("no sound device");
        return;
    }
    PlatSoundBuffer* buffers[4];
    // The 22,050 and 32,000 Hz buffers differ from the 44,100 Hz output, which gives the two
    // resampled inputs.
    const u32 rates[4] = {44100, 22050, 44100, 32000};
    const u32 channels[4] = {2, 1, 1, 2};
    for (int i = 0; i < 4; ++i) {
        PlatSoundFormat f;
        f.rate = rates[i];
        f.channels = channels[i];
        // Buffers are created and started before the loop, so only mixing is timed.
        buffers[i] = plat_sound_buffer_create(f, 131072);
        plat_sound_buffer_set_volume(buffers[i], -600);
        plat_sound_buffer_play(buffers[i], true);
    }
    // out holds exactly one second: 44,100 frames of two s16 samples, 88,200 values.
    std::vector<s16> out(44100 * 2);
    for (auto _ : state) {
        sound_mixer_mix(out.data(), 44100, 44100, 2);
        benchmark::DoNotOptimize(out.data());
    }
    // The skip path returns before any buffer is made, so only created buffers reach this release.
    for (PlatSoundBuffer* b : buffers) plat_sound_buffer_release(b);
}
BENCHMARK(BM_MixOneSecond)->Unit(benchmark::kMicrosecond);

}  // namespace
