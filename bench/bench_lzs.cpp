// LZS decoding speed on a full-screen picture entry, against the plain ring decoder
// and a plain copy of the same size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "content/arc_loader.h"
#include "vt_lzs.h"

namespace {

// A 3 x 2-tile BGRA TX picture (1.5 MB) of a 640 x 480 scene: a sky gradient, flat
// ground, a shaded disc, a dithered band, and transparent padding outside 640 x 480.
std::vector<u8> make_picture() {
    constexpr int kTile = 256, kCols = 3, kRows = 2;
    std::vector<u8> tx(16 + kCols * kRows * kTile * kTile * 4, 0);
    std::memcpy(tx.data(), "TX", 2);
    tx[2] = kCols;
    tx[4] = kRows;
    tx[6] = 4;
    u32 noise = 1;
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kCols; ++col) {
            u8* tile = tx.data() + 16 + (row * kCols + col) * kTile * kTile * 4;
            for (int ty = 0; ty < kTile; ++ty) {
                for (int tx_ = 0; tx_ < kTile; ++tx_) {
                    const int x = col * kTile + tx_, y = row * kTile + ty;
                    if (x >= 640 || y >= 480) continue;
                    u8* p = tile + (ty * kTile + tx_) * 4;
                    int b, g, r;
                    if (y < 300) {
                        b = 255 - y / 3, g = 180 - y / 4, r = 90 + y / 5;  // sky
                    } else {
                        b = 40, g = 110, r = 60;  // ground
                    }
                    const int dx = x - 420, dy = y - 200;
                    if (dx * dx + dy * dy < 90 * 90) b = g = r = 200 - (dx + dy) / 2;  // disc
                    if (y >= 380 && y < 420) {  // dithered band
                        noise = noise * 1103515245u + 12345u;
                        g += static_cast<int>(noise >> 28);
                    }
                    p[0] = static_cast<u8>(b), p[1] = static_cast<u8>(g), p[2] = static_cast<u8>(r), p[3] = 255;
                }
            }
        }
    }
    return tx;
}

const std::vector<u8>& picture() {
    static const std::vector<u8> data = make_picture();
    return data;
}

const std::vector<u8>& compressed_picture() {
    static const std::vector<u8> block = vt_lzs_compress(picture().data(), picture().size());
    return block;
}

// What the loader does with an entry: count what the stream gives (so a stream
// that ends early is refused before anything is written), then decode it.
void BM_LzsDecode(benchmark::State& state) {
    const std::vector<u8>& block = compressed_picture();
    std::vector<u8> out(picture().size());
    for (auto _ : state) {
        u32 given = arc_lzs_output_size(block.data(), static_cast<u32>(block.size()));
        benchmark::DoNotOptimize(given);
        u32 produced = arc_lzs_decompress(out.data(), block.data(), static_cast<u32>(block.size()));
        benchmark::DoNotOptimize(produced);
        benchmark::ClobberMemory();
    }
    if (out != picture()) state.SkipWithError("decoded picture differs");
    state.SetBytesProcessed(static_cast<s64>(state.iterations()) * static_cast<s64>(out.size()));
    state.counters["ratio"] = static_cast<double>(block.size()) / static_cast<double>(out.size());
}
BENCHMARK(BM_LzsDecode)->Unit(benchmark::kMillisecond);

// The counting pass alone.
void BM_LzsOutputSize(benchmark::State& state) {
    const std::vector<u8>& block = compressed_picture();
    for (auto _ : state) {
        u32 given = arc_lzs_output_size(block.data(), static_cast<u32>(block.size()));
        benchmark::DoNotOptimize(given);
    }
    if (arc_lzs_output_size(block.data(), static_cast<u32>(block.size())) != picture().size())
        state.SkipWithError("counted size differs");
    state.SetBytesProcessed(static_cast<s64>(state.iterations()) * static_cast<s64>(picture().size()));
}
BENCHMARK(BM_LzsOutputSize)->Unit(benchmark::kMillisecond);

// The yardstick: a plain decoder over a real ring, one byte at a time.
void BM_LzsDecodeReference(benchmark::State& state) {
    const std::vector<u8>& block = compressed_picture();
    std::vector<u8> out(picture().size());
    for (auto _ : state) {
        u32 produced = vt_lzs_decode_reference(out.data(), block.data(), static_cast<u32>(block.size()));
        benchmark::DoNotOptimize(produced);
        benchmark::ClobberMemory();
    }
    if (out != picture()) state.SkipWithError("decoded picture differs");
    state.SetBytesProcessed(static_cast<s64>(state.iterations()) * static_cast<s64>(out.size()));
}
BENCHMARK(BM_LzsDecodeReference)->Unit(benchmark::kMillisecond);

void BM_Memcpy(benchmark::State& state) {
    const std::vector<u8>& in = picture();
    std::vector<u8> out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<s64>(state.iterations()) * static_cast<s64>(in.size()));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

}  // namespace
