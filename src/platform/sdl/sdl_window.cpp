// The SDL main window: creating it, showing, moving and sizing it, and the
// borderless desktop-size window that stands for full screen.
#include <cstdio>

#include "common/window_core.h"
#include "plat_window.h"
#include "sdl_state.h"

bool plat_window_create(const char* title, int x, int y, int width, int height) {
    sdl::Video& v = sdl::video();
    if (!sdl::ensure_video()) return false;
    // The window is made hidden; the first plat_window_show(normal) shows it, raises it and gives
    // it focus.
    v.window = SDL_CreateWindow(title, x, y, width, height, SDL_WINDOW_HIDDEN);
    if (v.window == nullptr) {
        std::fprintf(stderr, "veltrane: cannot create the window: %s\n", SDL_GetError());
        return false;
    }
    v.renderer = SDL_CreateRenderer(v.window, -1, SDL_RENDERER_PRESENTVSYNC);
    // When no vsync renderer can be had, SDL's software renderer is tried; renderer can still be
    // null after both.
    if (v.renderer == nullptr) v.renderer = SDL_CreateRenderer(v.window, -1, SDL_RENDERER_SOFTWARE);
    // SDL reads this hint as textures are created, so it applies to textures made after this
    // point.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    v.fullscreen = false;
    v.shown_once = false;
    v.active = false;
    sdl::watch_display();
    sdl::note_display_socket();
    // The window procedure hears WM_CREATE only after the window, renderer and flags are set, so
    // it can use them.
    core::call_proc(PLAT_WM_CREATE, 0, 0);
    return true;
}

void plat_window_destroy() {
    sdl::Video& v = sdl::video();
    if (v.window == nullptr) return;
    // WM_DESTROY reaches the window procedure while the window still exists; the socket is
    // forgotten before SDL closes the window.
    core::call_proc(PLAT_WM_DESTROY, 0, 0);
    core::kill_all_timers();  // timers belong to the window
    sdl::forget_display_socket();
    // The texture and renderer go before the window they were made from.
    if (v.texture != nullptr) SDL_DestroyTexture(v.texture);
    if (v.renderer != nullptr) SDL_DestroyRenderer(v.renderer);
    SDL_DestroyWindow(v.window);
    v.texture = nullptr;
    v.renderer = nullptr;
    v.window = nullptr;
}

bool plat_window_exists() { return sdl::window() != nullptr; }

void plat_window_show(PlatShow how) {
    sdl::Video& v = sdl::video();
    if (v.window == nullptr) return;
    switch (how) {
        case PlatShow::hide:
            // Kept on screen: the reshape needs no hidden window, and hiding
            // would take the focus away in the middle of a switch.
            break;
        case PlatShow::normal:
            SDL_ShowWindow(v.window);
            // Only the first show raises and takes focus; later normal shows just show and redraw.
            if (!v.shown_once) {
                v.shown_once = true;
                SDL_RaiseWindow(v.window);
                SDL_SetWindowInputFocus(v.window);
            }
            sdl::render();
            break;
        case PlatShow::minimize: SDL_MinimizeWindow(v.window); break;
        case PlatShow::restore: SDL_RestoreWindow(v.window); break;
    }
}

void plat_window_set_style(PlatWindowStyle style) {
    sdl::Video& v = sdl::video();
    // In full screen the window stays borderless and the requested style is dropped; leaving full
    // screen always restores a border.
    if (v.window == nullptr || v.fullscreen) return;
    SDL_SetWindowBordered(v.window, style == PlatWindowStyle::captioned ? SDL_TRUE : SDL_FALSE);
}

// The last argument is ignored. In full screen the requested place is dropped and the window keeps
// covering the display, but it is still shown and redrawn.
void plat_window_place(int x, int y, int width, int height, bool) {
    sdl::Video& v = sdl::video();
    if (v.window == nullptr) return;
    if (!v.fullscreen) {
        // Sizes are client sizes here: the window manager adds its frame.
        SDL_SetWindowSize(v.window, width, height);
        SDL_SetWindowPosition(v.window, x, y);
    }
    SDL_ShowWindow(v.window);
    sdl::redraw_after_reshape();
    sdl::render();
}

void plat_window_move(int x, int y) {
    sdl::Video& v = sdl::video();
    if (v.window != nullptr && !v.fullscreen) SDL_SetWindowPosition(v.window, x, y);
}

// Outer and client rects are the same here, matching plat_window_adjust_rect, which adds no frame.
PlatRect plat_window_outer_rect() { return plat_window_client_rect(); }

PlatRect plat_window_client_rect() {
    sdl::Video& v = sdl::video();
    PlatRect r;
    if (v.window == nullptr) return r;
    SDL_GetWindowPosition(v.window, &r.x, &r.y);
    SDL_GetWindowSize(v.window, &r.width, &r.height);
    return r;
}

// No border is added: a 640x480 request gives 640x480 at 0,0, because the sizes handed to SDL are
// client sizes.
PlatRect plat_window_adjust_rect(int width, int height, PlatWindowStyle) { return PlatRect{0, 0, width, height}; }

void plat_window_to_foreground() {
    sdl::Video& v = sdl::video();
    if (v.window != nullptr) SDL_RaiseWindow(v.window);
}

void plat_enable_ime(bool enable) {
    sdl::expect_window_thread();
    // Before SDL's video is started there is nothing to switch, so the call is dropped.
    if (!sdl::video_ready()) return;
    if (enable) SDL_StartTextInput();
    else SDL_StopTextInput();
}

bool plat_set_fullscreen(bool fullscreen) {
    sdl::Video& v = sdl::video();
    if (v.window == nullptr) return false;
    // Asking for the mode already in force skips the reshape but still posts WM_DISPLAYCHANGE.
    if (fullscreen != v.fullscreen) {
        int display = SDL_GetWindowDisplayIndex(v.window);
        SDL_Rect bounds{};
        // When SDL cannot name the window's display (-1), display 0 is used; if the bounds cannot
        // be read, nothing changes and false is returned.
        if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) return false;
        if (fullscreen) {
            SDL_SetWindowBordered(v.window, SDL_FALSE);
            SDL_SetWindowPosition(v.window, bounds.x, bounds.y);
            SDL_SetWindowSize(v.window, bounds.w, bounds.h);
        } else {
            SDL_SetWindowBordered(v.window, SDL_TRUE);
            SDL_SetWindowSize(v.window, PLAT_FRAME_WIDTH, PLAT_FRAME_HEIGHT);
            // Back in a window it is centred at frame size: a 640x480 frame on a 1920x1080 display
            // at 0,0 goes to 640,300.
            SDL_SetWindowPosition(v.window, bounds.x + (bounds.w - PLAT_FRAME_WIDTH) / 2,
                                  bounds.y + (bounds.h - PLAT_FRAME_HEIGHT) / 2);
        }
        SDL_RaiseWindow(v.window);
        v.fullscreen = fullscreen;
        // The window moved under the pointer, so the mouse is read again before the redraw.
        sdl::input_refresh_mouse();
        sdl::redraw_after_reshape();
        sdl::render();
    }
    plat_post_message(PLAT_WM_DISPLAYCHANGE, static_cast<PlatWParam>(plat_desktop_depth()), 0);
    return true;
}

bool plat_is_fullscreen() { return sdl::video().fullscreen; }

