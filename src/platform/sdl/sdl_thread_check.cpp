// The window-thread check of the SDL backend's functions.
#include "sdl_thread_check.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace sdl {

namespace {
// A default-constructed id means no window thread yet, so every check passes until
// note_window_thread stores one.
std::atomic<std::thread::id> g_window_thread{};  // none until SDL is started
}  // namespace

void note_window_thread() { g_window_thread = std::this_thread::get_id(); }

void expect_window_thread([[maybe_unused]] const char* function, [[maybe_unused]] const char* file,
                          [[maybe_unused]] int line) {
#if VELTRANE_SDL_THREAD_CHECK
    const std::thread::id window_thread = g_window_thread.load();
    // Passes before SDL is started and on the window thread itself.
    if (window_thread == std::thread::id{} || window_thread == std::this_thread::get_id()) return;
    // Only the last path part is printed, so src/platform/sdl/sdl_window.cpp shows as
    // sdl_window.cpp.
    const char* name = std::strrchr(file, '/');
    std::fprintf(stderr,
                 "veltrane: SDL entered off the window thread by %s (%s:%d); only the window thread may call SDL\n",
                 function, name != nullptr ? name + 1 : file, line);
    std::abort();
#endif
}

}  // namespace sdl
