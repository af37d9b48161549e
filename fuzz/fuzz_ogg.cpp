// The Ogg stream: any file opens or is refused cleanly, and an open one decodes,
// loops and is serviced by the worker's update for a bounded number of halves.
#include <cstdlib>
#include <vector>

#include "audio/snd_ogg_stream.h"
#include "fuzz_support.h"
#include "plat_sound.h"
#include "plat_thread.h"
#include "testing/plat_headless.h"

namespace {
constexpr u32 kHalfSize = 4096;
constexpr int kHalvesRead = 24;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vt_fuzz::silence_stdout();
    HeadlessConfig config;
    config.capture_sound = false;
    headless_configure(config);
    plat_set_clock_thread();
    PlatSoundFormat primary;
    if (!plat_sound_create() || !plat_sound_set_primary_format(primary) || !plat_sound_start()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    if (size > 1u << 20) return -1;
    std::vector<u8> file(data, data + size);
    const s32 loop = size % 2 == 0 ? 1 : 0;
    OggStream s;
    snd_ogg_stream_set_half_size(s, kHalfSize);
    if (snd_ogg_stream_attach(s, file.data(), static_cast<u32>(file.size()), loop) != 1) std::abort();
    if (snd_ogg_stream_open_and_play(s) != 1) return 0;
    std::vector<u8> region(kHalfSize);
    for (int half = 0; half < kHalvesRead && snd_ogg_stream_is_open(s) != 0; ++half) {
        if (half % 2 == 0) {
            (void)snd_ogg_stream_read_pcm(s, region.data(), kHalfSize);
        } else {
            plat_sleep_ms(23);  // about one half at 44,100 Hz stereo: the worker's refill runs
            snd_ogg_stream_update(s);
        }
    }
    snd_ogg_stream_close(s);
    return 0;
}
