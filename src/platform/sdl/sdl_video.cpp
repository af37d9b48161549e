// SDL's video and events, started once, and the wake-up event that lets
// other threads interrupt the window thread's wait.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/process_end.h"
#include "sdl_state.h"

namespace {

std::atomic<bool> g_video_ready{false};
bool g_video_failed = false;
std::atomic<Uint32> g_wake_event{static_cast<Uint32>(-1)};
std::atomic<int> g_display_socket{-1};  // the main window's, while it exists

// Xlib would end the process with exit() after this returns, running the
// destructors under threads that still work: the program ends here instead.
int on_io_error(Display*) { core::end_for_lost_display("the X server went away"); }

// Without a display that answers, SDL falls back to drivers that show nothing
// (offscreen, dummy): the program would run on with no window, to be ended by
// a signal only. Such a driver serves only when asked for by name.
bool invisible_driver_not_asked_for() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return true;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return false;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked == nullptr || std::strstr(asked, driver) == nullptr;
}

}  // namespace

namespace sdl {

void watch_display() {
    if (g_video_ready.load()) XSetIOErrorHandler(on_io_error);
}

int display_socket() { return g_display_socket.load(); }

void note_display_socket() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    int socket = -1;
    if (video().window != nullptr && SDL_GetWindowWMInfo(video().window, &info) == SDL_TRUE &&
        info.subsystem == SDL_SYSWM_X11 && info.info.x11.display != nullptr)
        socket = ConnectionNumber(info.info.x11.display);
    g_display_socket = socket;
}

void forget_display_socket() { g_display_socket = -1; }

// Allocated once and left to the process end, like everything threads reach.
Video& video(const char* function, const char* file, int line) {
    expect_window_thread(function, file, line);
    static Video& v = *new Video;
    return v;
}

SDL_Window* window(const char* function, const char* file, int line) { return video(function, file, line).window; }

bool video_ready() { return g_video_ready.load(); }

bool ensure_video() {
    if (g_video_ready.load()) return true;
    if (g_video_failed) return false;
    note_window_thread();
    // The program decides about the screen saver itself.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // No pointer capture while a button is held: the game follows the pointer
    // only over its window (a button held outside counts as up), and a capture
    // lasts until the window thread reads the release, which it does not do
    // while a message box is up: the box, opened by that very click, could not
    // be clicked. The window system's own hold ends with the release itself.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // The presenter suits a machine without a GPU: SDL's software renderer
    // straight into the window (no GL context, no probe for one at start).
    // SDL_RENDER_DRIVER in the environment still chooses another.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The end signals are the program's own: they end it in order, without asking.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    core::install_end_signals();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "veltrane: cannot open the display: %s\n", SDL_GetError());
        g_video_failed = true;
        return false;
    }
    if (invisible_driver_not_asked_for()) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "veltrane: cannot open the display %s: no window system answered\n",
                     display != nullptr && *display != 0 ? display : "(DISPLAY is not set)");
        SDL_Quit();
        g_video_failed = true;
        return false;
    }
    g_wake_event = SDL_RegisterEvents(1);
    // The window system's own events tell the modifiers held at each key press.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    g_video_ready = true;
    watch_display();
    return true;
}

// The one SDL call other threads make: SDL's event queue takes events from
// any thread, under its own lock, and keeps nothing of the calling thread.
void wake_loop() {
    Uint32 type = g_wake_event.load();
    if (!g_video_ready.load() || type == static_cast<Uint32>(-1)) return;
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}

}  // namespace sdl
