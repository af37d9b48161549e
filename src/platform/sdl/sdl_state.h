// State shared by the SDL backend's files (not part of the platform interface).
#pragma once

#include <SDL.h>

#include <mutex>

#include "plat_input.h"
#include "plat_types.h"

namespace sdl {

// Initialises SDL's video, events and controllers once, on the main thread.
// False (with a message on stderr) when there is no display.
bool ensure_video();
SDL_Window* window();

// Where the 640x480 frame lies inside the window (window coordinates).
struct FrameRect {
    int x = 0, y = 0, w = 640, h = 480;
};
FrameRect frame_rect(int window_w, int window_h);

// Input as the window thread last saw it; read by the game thread's polls.
struct InputShared {
    std::mutex mutex;
    bool focused = false;
    u8 keys[256] = {};
    PlatMouse mouse;
    int window_x = 0, window_y = 0, window_w = 640, window_h = 480;
    bool pad_attached = false;
    PlatController pad;
    bool warp_pending = false;
    int warp_x = 0, warp_y = 0;
};
InputShared& input();

// Called by the event loop on the window thread.
void input_handle_event(const SDL_Event& e);
void input_refresh_mouse();  // global cursor position and buttons
void input_apply_warp();
void input_focus_changed(bool focused);
// Wakes the event loop from another thread.
void wake_loop();
// Asks the window thread to restore and raise the main window (any thread).
void raise_main_window();

}  // namespace sdl
