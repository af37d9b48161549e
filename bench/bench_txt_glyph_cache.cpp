// Building the 89 pages of font.bin from the installed Japanese font (goal: under 0.5 s).
#include <benchmark/benchmark.h>

#include "gfx/txt_glyph_cache.h"

namespace {

void BM_FontCacheBuild(benchmark::State& state) {
    for (auto _ : state) {
        if (txt_prepare_font_list() != 0 || txt_open_glyph_font(0, 24, 400) != 0) {
            txt_close_glyph_font();
            state.SkipWithError("no Japanese font");
            return;
        }
        txt_render_all_glyphs();
        benchmark::DoNotOptimize(txt_font_page_image());
        txt_close_glyph_font();
    }
}
BENCHMARK(BM_FontCacheBuild)->Unit(benchmark::kMillisecond);

}  // namespace
