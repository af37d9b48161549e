// The single-instance lock (where it lies and how it is taken: sdl_lock_place),
// and the listener on its socket, on which the running program hears a second
// start asking it to come to the front.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "plat_window.h"
#include "sdl_lock_place.h"
#include "sdl_raise_listener.h"
#include "sdl_state.h"

namespace {

sdl::LockPlace g_place;
int g_listen_fd = -1;
// Left to the process end if the lock is never given back: destroying a
// running thread object would end the program with std::terminate.
std::thread* g_listener = nullptr;
std::atomic<bool> g_stop{false};
std::string g_socket_name;  // the socket's name in the lock folder

// How long a second start waits for the running copy's socket: the copy that
// took the lock makes it a moment later (putting one in place of what a copy
// killed before left there).
constexpr std::chrono::milliseconds kSocketPatience{1000};

void listen_for_raise() { sdl::serve_raise_requests(g_listen_fd, g_stop, sdl::raise_main_window); }

// Makes the socket on which a second start asks this copy to come forward;
// said when it cannot be made, since a second start then only finds no answer.
void listen_for_second_starts(const char* name) {
    g_socket_name = sdl::lock_file_name(name, ".sock");
    std::string problem;
    g_listen_fd = sdl::listen_in_folder(g_place.folder_fd, g_socket_name, problem);
    if (g_listen_fd >= 0) {
        g_stop = false;
        g_listener = new std::thread(listen_for_raise);
        return;
    }
    std::fprintf(stderr, "veltrane: no socket can be made at %s/%s (%s); a second start cannot bring this copy forward\n",
                 g_place.folder.c_str(), g_socket_name.c_str(), problem.c_str());
}

}  // namespace

bool plat_instance_lock(const char* name) {
    switch (sdl::take_first_lock(sdl::lock_places(), name, g_place)) {
        case sdl::LockOutcome::taken: listen_for_second_starts(name); return true;
        case sdl::LockOutcome::held_by_other_copy: return false;  // the folder stays open for plat_instance_raise_other
        case sdl::LockOutcome::none: return true;
    }
    return true;
}

bool plat_instance_raise_other(const char* name) {
    if (g_place.folder_fd < 0) return false;
    int fd = sdl::connect_in_folder(g_place.folder_fd, sdl::lock_file_name(name, ".sock"), kSocketPatience);
    if (fd < 0) return false;
    bool ok = write(fd, "r", 1) == 1;
    close(fd);
    return ok;
}

void plat_instance_unlock() {
    g_stop = true;
    if (g_listener != nullptr) {
        g_listener->join();  // it looks at g_stop every tenth of a second
        delete g_listener;
        g_listener = nullptr;
    }
    if (g_listen_fd >= 0) {
        close(g_listen_fd);
        unlinkat(g_place.folder_fd, g_socket_name.c_str(), 0);
    }
    g_listen_fd = -1;
    sdl::close_lock_place(g_place);
}
