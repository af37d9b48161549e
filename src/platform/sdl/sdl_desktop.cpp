// The desktop as SDL sees it, the screen saver, the start-up checks and the
// signals the program takes at its start.
#include <sys/statfs.h>

#include "common/process_end.h"
#include "plat_window.h"
#include "sdl_state.h"

void plat_take_process_signals() {
    core::install_end_signals();
    core::ignore_file_size_signal();
    core::ignore_broken_pipe_signal();
}

int plat_desktop_depth() {
    sdl::expect_window_thread();
    if (!sdl::ensure_video()) return 32;  // window creation reports the missing display
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 32;
    // A 24-bit desktop stored in 32-bit pixels is a 32-bit desktop.
    if (SDL_BYTESPERPIXEL(mode.format) == 4) return 32;
    return static_cast<int>(SDL_BITSPERPIXEL(mode.format));
}

void plat_desktop_size(int* width, int* height) {
    sdl::expect_window_thread();
    *width = 640;
    *height = 480;
    if (!sdl::ensure_video()) return;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return;
    *width = mode.w;
    *height = mode.h;
}

// The software device's adapter reports the real display.
soft::DisplayReport soft::display() {
    sdl::expect_window_thread();
    SDL_DisplayMode desktop{};
    if (!sdl::ensure_video() || SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
        DisplayReport unreadable;
        unreadable.desktop_readable = false;
        return unreadable;
    }
    std::vector<SDL_DisplayMode> modes;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) == 0) modes.push_back(mode);
    }
    return sdl::display_report(desktop, modes);
}

bool plat_screen_saver_active() {
    sdl::expect_window_thread();
    return sdl::ensure_video() && SDL_IsScreenSaverEnabled() == SDL_TRUE;
}

void plat_screen_saver_enable(bool enable) {
    sdl::expect_window_thread();
    if (!sdl::ensure_video()) return;
    if (enable) SDL_EnableScreenSaver();
    else SDL_DisableScreenSaver();
}

// --- start-up checks ---

bool plat_current_folder_on_cdrom() {
    struct statfs fs {};
    if (statfs(".", &fs) != 0) return false;
    return plat_filesystem_is_cdrom(static_cast<unsigned long>(fs.f_type));
}

void plat_os_version(int* major, int* minor) {
    // No version of this system is too old for the game.
    *major = 10;
    *minor = 0;
}

