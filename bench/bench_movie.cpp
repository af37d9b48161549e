// Movie decoding: the demo movie decoded to 640x480 frames and resampled
// sound, as a multiple of real time (goal: 20x on one core).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "plat_movie.h"
#include "vt_movie.h"

namespace {

// The demo movie's shape (4 s at 25 fps with its tone), written once per run.
const std::string& demo_movie_path() {
    static const std::string path = [] {
        std::string file = "/tmp/vt_bench_movie_" + std::to_string(::getpid()) + ".mpg";
        vt_tools::MovieOptions movie_options;
        movie_options.frames = 100;
        std::string error;
        if (!vt_tools::encode_movie(file, movie_options, error)) std::fprintf(stderr, "movie: %s\n", error.c_str());
        return file;
    }();
    return path;
}

void BM_MovieDecode(benchmark::State& state) {
    const std::string& path = demo_movie_path();
    PlatMovieStats stats;
    for (auto _ : state) {
        if (!plat_movie_decode_all(path.c_str(), &stats)) {
            state.SkipWithError("the movie cannot be decoded");
            return;
        }
        benchmark::DoNotOptimize(stats);
    }
    double movie_seconds = stats.fps > 0 ? stats.frames_decoded / stats.fps : 0;
    // Seconds of movie per second of decoding: the multiple of real time.
    state.counters["x_real_time"] =
        benchmark::Counter(movie_seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frames"] = stats.frames_decoded;
    state.SetItemsProcessed(static_cast<s64>(state.iterations()) * stats.frames_decoded);
}
BENCHMARK(BM_MovieDecode)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
