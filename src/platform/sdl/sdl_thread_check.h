// Only the window thread calls SDL. SDL keeps data of its own for each thread
// that calls it, and never frees that of a thread it did not start; its video
// and events belong to the thread that set them up. The thread that starts SDL
// is noted as the window thread, and each of the backend's functions that
// calls SDL checks that it runs there (the one exception: the loop's wake-up,
// SDL_PushEvent, which SDL takes from any thread). What runs before SDL is
// started (the message box process shows its box before anything else) is
// not checked.
#pragma once

namespace sdl {

// The calling thread starts SDL: from now on only it may call SDL.
void note_window_thread();

// In builds with VELTRANE_SDL_THREAD_CHECK (the default, so in every build the
// tests run) a call on any other thread prints one line naming the caller (the
// defaults are filled in where it is called) and aborts; otherwise it does nothing.
void expect_window_thread(const char* function = __builtin_FUNCTION(), const char* file = __builtin_FILE(),
                          int line = __builtin_LINE());

}  // namespace sdl
