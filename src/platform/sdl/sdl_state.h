// State shared by the SDL backend's files (not part of the platform interface).
#pragma once

#include <SDL.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "plat_input.h"
#include "plat_types.h"
#include "sdl_press_latch.h"
#include "sdl_thread_check.h"
#include "soft/soft_display.h"

namespace sdl {

// Initialises SDL's video, events and controllers once, on the main thread.
// False (with a message on stderr) when there is no display.
bool ensure_video();
bool video_ready();
// Makes a lost display connection end the program in order (again after SDL
// set up its window, in case it installed a handler of its own).
void watch_display();
// The socket of the main window's connection to the X server, or -1 (no
// window, or another window system): it hangs up when the server goes. Taken
// from SDL once on the window thread as the window is made (note_display_socket)
// and forgotten as it goes, so that any thread may read it without calling
// SDL: SDL keeps data of its own for each thread that calls it, and never frees
// that of a thread it did not start.
int display_socket();
void note_display_socket();
void forget_display_socket();

// The main window and what draws into it (window thread only: reaching it
// on another thread fails the window-thread check, naming the caller).
struct Video {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool fullscreen = false;
    bool shown_once = false;
    bool active = false;
};
Video& video(const char* function = __builtin_FUNCTION(), const char* file = __builtin_FILE(),
             int line = __builtin_LINE());
SDL_Window* window(const char* function = __builtin_FUNCTION(), const char* file = __builtin_FILE(),
                   int line = __builtin_LINE());

// Where the 640x480 frame lies inside the window (window coordinates): the
// largest 4:3 rectangle that fits, centred.
struct FrameRect {
    int x = 0, y = 0, w = 640, h = 480;
};
FrameRect frame_rect(int window_w, int window_h);
// Window coordinates onto the 640x480 frame (outside it: beyond 0..639, 0..479).
void window_to_frame(int wx, int wy, int window_w, int window_h, int* fx, int* fy);

// The keyboard: a scancode's code in the 256-byte state (0: none), and the
// virtual key that WM_KEYDOWN carries for a key code (0: none the game uses).
u8 key_code(SDL_Scancode sc);
u32 virtual_key(SDL_Keycode key);

// The display for the software device's adapter: the desktop's mode, SDL's
// modes and the frame sizes the window can scale, smallest first, each once.
soft::DisplayReport display_report(const SDL_DisplayMode& desktop, const std::vector<SDL_DisplayMode>& modes);

// Shows the last frame handed over, in the window (window thread).
void render();
// True when a frame handed over from another thread waits to be shown, or
// the window is still settling after a change of shape.
bool frame_waiting();
// The window changed shape: draw the frame again for a short while.
void redraw_after_reshape();

// Input as the window thread last saw it; read by the game thread's polls.
struct InputShared {
    std::mutex mutex;
    bool focused = false;
    u8 keys[256] = {};
    PlatMouse mouse;
    PressLatch pressed;  // went down since the game's last read
    int window_x = 0, window_y = 0, window_w = 640, window_h = 480;
    bool pad_attached = false;
    PlatController pad;
    bool warp_pending = false;
    int warp_x = 0, warp_y = 0;
};
InputShared& input();

// Called by the event loop on the window thread.
void input_handle_event(const SDL_Event& e);
// A key-down of Enter (main or keypad) that comes with Alt: the display toggle.
bool is_alt_enter_down(const SDL_Event& e);
// The cursor position and buttons; pressed_button (SDL's number) is a press
// that just came, latched for the game's next read.
void input_refresh_mouse(int pressed_button = 0);
void input_apply_warp();
void input_focus_changed(bool focused);
// Wakes the event loop from another thread.
void wake_loop();
// Asks the window thread to restore and raise the main window (any thread).
void raise_main_window();

}  // namespace sdl
