// Composing frames on the software device: a typical scene of ~40 sprites and
// the heaviest frame the sprite ranges allow in practice, beside SDL2's
// software renderer drawing the same quads.
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include "app/app_main.h"
#include "gfx/gfx_device.h"
#include "gfx/gfx_picture_slots.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_quad_batch.h"
#include "gfx/gfx_render.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_glyph_cache.h"
#include "testing/plat_bench_reference.h"
#include "testing/plat_headless.h"
#include "testing/plat_headless_device.h"

namespace {

// Every texture made for the scene, with its texels for the reference renderer.
std::map<PlatTexture*, std::vector<u32>> g_texels;

// Each texture is 256 × 256 A8R8G8B8 and gets its texels twice: once through the lock, and once as
// a copy in g_texels keyed by the texture, so the reference renderer draws the same data.
PlatTexture* make_texture(u32 (*texel)(int x, int y)) {
    PlatTexture* t = plat_device_create_texture(g_device, 256, 256, 1, 0, PLAT_FMT_A8R8G8B8, PLAT_POOL_MANAGED);
    PlatLockedRect rect;
    plat_texture_lock(t, 0, &rect);
    std::vector<u32>& copy = g_texels[t];
    copy.resize(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            copy[y * 256 + x] = texel(x, y);
            // Rows are reached through rect.pitch, not 256 × 4, because a locked row may be
            // padded.
            reinterpret_cast<u32*>(static_cast<u8*>(rect.bits) + y * rect.pitch)[x] = copy[y * 256 + x];
        }
    plat_texture_unlock(t, 0);
    return t;
}

// Alpha is always 0xFF, red is x, green is y and blue is 0x40: (10, 20) gives 0xFF0A1440.
u32 opaque(int x, int y) { return 0xFF000000u | static_cast<u32>(x) << 16 | static_cast<u32>(y) << 8 | 0x40; }
// A figure: opaque inside an ellipse, soft at its rim, transparent outside.
u32 figure(int x, int y) {
    int dx = x - 128, dy = y - 128, d = dx * dx + dy * dy;
    // Here d is the squared distance from (128, 128): (228, 128) gives d = 10,000, which is not
    // below 100², so that texel gets alpha 128.
    u32 a = d < 100 * 100 ? 255 : d < 120 * 120 ? 128 : 0;
    return a << 24 | 0xC08060u;
}
// Bit 4 of x ^ y picks alpha 255 or 0, making 16-texel squares: (16, 0) is opaque and (16, 16) is
// clear.
u32 glyph(int x, int y) { return static_cast<u32>(((x ^ y) & 16) != 0 ? 255 : 0) << 24 | 0xFFFFFFu; }

void fill_slot(int slot, u32 (*texel)(int, int)) {
    TileSet& set = g_picture_slots[slot].shown;
    set.cols = 3;
    set.rows = 2;
    // Every entry of set.tiles gets its own new texture, all filled by the same texel function.
    for (PlatTexture*& t : set.tiles) t = make_texture(texel);
}

void start_device() {
    static bool started = false;
    // The flag makes setup run once for all four benchmarks, so textures and g_texels are built
    // only once.
    if (started) return;
    started = true;
    headless_configure(HeadlessConfig{});
    headless_configure_device(HeadlessDeviceConfig{});
    app_reset_run_state();
    gfx_init_direct3d();
    gfx_clear_picture_slots();
    // Slot 4 gets the opaque background; slots 1–3, 10 and 14 get the figure, and the scenes below
    // draw from these slots.
    fill_slot(4, opaque);
    for (int s = 1; s <= 3; ++s) fill_slot(s, figure);
    fill_slot(10, figure);
    fill_slot(14, figure);
    g_glyph_textures[0] = make_texture(glyph);
}

void typical_scene() {
    // Each scene clears the sprites first, so sprites added by the heavy scene never carry over
    // into a later typical one.
    gfx_clear_all_sprites();
    gfx_set_sprite(654, 0, 0, 640, 480, 4, 0, 0);
    for (int c = 0; c < 3; ++c) gfx_set_sprite(644 + 4 * c, 20 + 200 * c, 0, 256, 480, 1 + c, 0, 0);
    // Sprites 448–477 form two rows of 15, 40 px apart: i = 16 lands at x = 56, y = 424.
    for (int i = 0; i < 30; ++i) gfx_set_sprite(448 + i, 16 + (i % 15) * 40, 330 + (i / 15) * 94, 40, 40, 10, 40, 0);
    gfx_set_sprite(605, 21, 334, 598, 126, 0, 0, 0);
    gfx_make_fill_sprite(605);
    gfx_set_sprite_argb(605, 130, 0, 0, 0);
    // Five 96 × 16 strips, sprites 608–612, run along y = 464, with the source x stepping by 96.
    for (int b = 0; b < 5; ++b) gfx_set_sprite(608 + b, 144 + 96 * b, 464, 96, 16, 10, 96 * b, 254);
}

void heavy_scene() {
    typical_scene();
    // Sprites 478–492 add a third row of 40 × 14 sprites at y = 410.
    for (int i = 30; i < 45; ++i) gfx_set_sprite(448 + i, 16 + (i % 15) * 40, 410, 40, 14, 10, 0, 40);
    gfx_set_sprite(604, 18, 292, 200, 36, 0, 0, 0);
    gfx_make_fill_sprite(604);
    gfx_set_sprite_argb(604, 130, 0, 0, 0);
    gfx_set_sprite(584, 572, 296, 52, 34, 10, 262, 88);
    gfx_set_sprite(603, 584, 410, 30, 48, 10, 0, 0);
    for (int g = 0; g < 320; ++g) {
        int n = 64 + g;
        // Sprites 64–383 sit on a 21-wide grid that repeats every four rows: g = 25 goes to (144,
        // 376) with source offsets (120, 48).
        gfx_set_sprite(n, 40 + (g % 21) * 26, 350 + (g / 21) % 4 * 26, 24, 24, 0, (g % 10) * 24, (g / 10 % 10) * 24);
        // The a field is set straight on g_sprites after gfx_set_sprite.
        g_sprites[n].a = 255;
    }
    for (int p = 0; p < 210; ++p)
        gfx_set_sprite(655 + p, (p * 97) % 620, (p * 61) % 460, 16, 16, 14, (p % 16) * 16, 120);
    gfx_set_sprite(0, 0, 0, 640, 480, 0, 0, 0);
    gfx_make_fill_sprite(0);
    gfx_set_sprite_argb(0, 96, 0, 0, 0);
}

void frame_on_device(benchmark::State& state, void (*scene)()) {
    start_device();
    // The scene is set once, outside the loop, so each iteration times only gfx_render_frame.
    scene();
    for (auto _ : state) {
        gfx_render_frame();
        benchmark::DoNotOptimize(plat_device_back_buffer(g_device)[320 * 640 + 240]);
    }
}

// The runs of one frame as the batch sent them: texture and quads.
struct Run {
    // The texture may be null; such a run is drawn with texture number -1 in frame_on_sdl.
    PlatTexture* texture;
    std::vector<Quad> quads;
};
std::vector<Run> g_runs;

// Consecutive quads with the same texture join one run, and a change of texture starts a new one,
// so g_runs keeps the order in which the batch sent them.
void record(const Quad& quad, PlatTexture* texture) {
    if (g_runs.empty() || g_runs.back().texture != texture) g_runs.push_back({texture, {}});
    g_runs.back().quads.push_back(quad);
}

void frame_on_sdl(benchmark::State& state, void (*scene)()) {
    start_device();
    scene();
    g_runs.clear();
    // The capture hook is set only for this one frame and cleared right after, so later device
    // frames are not recorded.
    g_quad_capture = record;
    gfx_render_frame();
    g_quad_capture = nullptr;
    PlatReferenceRenderer* sdl = plat_reference_create();
    if (sdl == nullptr) {
        state.SkipWithError("no SDL software renderer");
        return;
    }
    std::map<PlatTexture*, int> numbers;
    // Every texture ever made is uploaded, not just the ones this scene uses, and each gets the
    // number the draws look up.
    for (auto& [texture, texels] : g_texels) numbers[texture] = plat_reference_add_texture(sdl, texels.data());
    size_t quads = 0;
    for (const Run& r : g_runs) quads += r.quads.size();
    for (auto _ : state) {
        // Each iteration clears to opaque black, then replays every run in recorded order.
        plat_reference_clear(sdl, 0xFF000000u);
        for (const Run& r : g_runs)
            plat_reference_draw_quads(sdl, r.texture != nullptr ? numbers[r.texture] : -1, r.quads.data(),
                                      static_cast<int>(r.quads.size()));
    }
    // The counter is the total number of quads across all runs of the captured frame.
    state.counters["quads"] = static_cast<double>(quads);
    plat_reference_destroy(sdl);
}

void BM_FrameTypical(benchmark::State& state) { frame_on_device(state, typical_scene); }
void BM_FrameTypicalSdl(benchmark::State& state) { frame_on_sdl(state, typical_scene); }
void BM_FrameHeavy(benchmark::State& state) { frame_on_device(state, heavy_scene); }
void BM_FrameHeavySdl(benchmark::State& state) { frame_on_sdl(state, heavy_scene); }

BENCHMARK(BM_FrameTypical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameTypicalSdl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameHeavy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameHeavySdl)->Unit(benchmark::kMillisecond);

}  // namespace
