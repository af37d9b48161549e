// Presenting: frames handed over by any thread are shown by the window
// thread, scaled into the window with black bars around. A frame identical
// to the last one costs a comparison only: no upload, no present (a visual
// novel rests on still screens); the window is drawn again when the window
// system lost its picture.
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "common/startup_report.h"
#include "plat_thread.h"
#include "plat_window.h"
#include "sdl_state.h"

namespace {

// The frame handed over by plat_present_frame; allocated once and left to the
// process end (the game thread may still present while the program ends).
struct Handover {
    std::mutex mutex;
    std::vector<u32> pixels = std::vector<u32>(PLAT_FRAME_WIDTH * PLAT_FRAME_HEIGHT, 0xFF000000u);
    bool uploaded = false;             // the texture holds pixels
    const u32* source = nullptr;       // the buffer the pixels were last taken from
    std::atomic<bool> waiting{false};  // the window is to be drawn again
};

Handover& handover() {
    static Handover& h = *new Handover;
    return h;
}

// After the window changed shape the frame is drawn again for a while: the
// window system may settle the new size after the first drawing, and a still
// frame brings no new one.
constexpr u32 kRedrawAfterReshapeMs = 500;
u32 g_redraw_until = 0;  // window thread only
bool g_redrawing = false;

}  // namespace

namespace sdl {

bool frame_waiting() {
    if (handover().waiting.load()) return true;
    if (g_redrawing && plat_time_reached(plat_time_ms(), g_redraw_until)) g_redrawing = false;
    return g_redrawing;
}

void redraw_after_reshape() {
    g_redrawing = true;
    g_redraw_until = plat_time_ms() + kRedrawAfterReshapeMs;
}

void render() {
    Video& v = video();
    if (v.renderer == nullptr) return;
    bool fresh_texture = false;
    if (v.texture == nullptr) {
        v.texture = SDL_CreateTexture(v.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      PLAT_FRAME_WIDTH, PLAT_FRAME_HEIGHT);
        if (v.texture == nullptr) return;
        fresh_texture = true;
    }
    {
        Handover& h = handover();
        std::lock_guard<std::mutex> hold(h.mutex);
        h.waiting = false;
        if (!h.uploaded || fresh_texture) SDL_UpdateTexture(v.texture, nullptr, h.pixels.data(), PLAT_FRAME_WIDTH * 4);
        h.uploaded = true;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(v.renderer, &w, &h);
    FrameRect r = frame_rect(w, h);
    SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_SetRenderDrawColor(v.renderer, 0, 0, 0, 255);
    SDL_RenderClear(v.renderer);
    SDL_RenderCopy(v.renderer, v.texture, nullptr, &dst);
    SDL_RenderPresent(v.renderer);
    core::report_first_present();
}

}  // namespace sdl

void plat_present_frame(const u32* argb) {
    Handover& h = handover();
    {
        std::lock_guard<std::mutex> hold(h.mutex);
        size_t bytes = h.pixels.size() * sizeof(u32);
        h.source = argb;
        if (std::memcmp(h.pixels.data(), argb, bytes) == 0) return;  // the window shows it already
        std::memcpy(h.pixels.data(), argb, bytes);
        h.uploaded = false;
    }
    h.waiting = true;
    if (plat_is_window_thread()) sdl::render();
    else sdl::wake_loop();
}

void plat_present_unchanged_frame(const u32* argb) {
    {
        Handover& h = handover();
        std::lock_guard<std::mutex> hold(h.mutex);
        if (h.source == argb) return;  // nothing else was presented since: the window shows it
    }
    plat_present_frame(argb);
}

void plat_present_last_frame() {
    if (plat_is_window_thread()) {
        sdl::render();
        return;
    }
    handover().waiting = true;
    sdl::wake_loop();
}
