// The single-instance lock: a per-user lock file, and a local socket on which
// the running program hears a second start asking it to come to the front.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "plat_window.h"
#include "sdl_state.h"

namespace {

int g_lock_fd = -1;
int g_listen_fd = -1;
// Left to the process end if the lock is never given back: destroying a
// running thread object would end the program with std::terminate.
std::thread* g_listener = nullptr;
std::atomic<bool> g_stop{false};
std::string g_socket_path;

// $VELTRANE_INSTANCE_DIR (tests), else the user's runtime folder, else /tmp;
// the names carry the user id, so each user has a lock of their own.
std::string base_path(const char* name) {
    const char* dir = std::getenv("VELTRANE_INSTANCE_DIR");
    if (dir == nullptr || *dir == 0) dir = std::getenv("XDG_RUNTIME_DIR");
    if (dir == nullptr || *dir == 0) dir = "/tmp";
    return std::string(dir) + "/" + name + "-" + std::to_string(getuid());
}

bool fill_address(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

void listen_for_raise() {
    while (!g_stop.load()) {
        pollfd p{g_listen_fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        int client = accept(g_listen_fd, nullptr, nullptr);
        if (client < 0) continue;
        char request = 0;
        if (read(client, &request, 1) == 1 && request == 'r') sdl::raise_main_window();
        close(client);
    }
}

}  // namespace

bool plat_instance_lock(const char* name) {
    std::string base = base_path(name);
    g_lock_fd = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (g_lock_fd < 0) return true;  // no place for a lock: run without one
    if (flock(g_lock_fd, LOCK_EX | LOCK_NB) != 0) {
        close(g_lock_fd);
        g_lock_fd = -1;
        return false;
    }
    // The lock is ours, so any socket left behind is stale.
    g_socket_path = base + ".sock";
    unlink(g_socket_path.c_str());
    sockaddr_un address;
    g_listen_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (g_listen_fd >= 0 && fill_address(g_socket_path, address) &&
        bind(g_listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(g_listen_fd, 4) == 0) {
        g_stop = false;
        g_listener = new std::thread(listen_for_raise);
    } else if (g_listen_fd >= 0) {
        close(g_listen_fd);
        g_listen_fd = -1;
    }
    return true;
}

bool plat_instance_raise_other(const char* name) {
    sockaddr_un address;
    if (!fill_address(base_path(name) + ".sock", address)) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && write(fd, "r", 1) == 1;
    close(fd);
    return ok;
}

void plat_instance_unlock() {
    g_stop = true;
    if (g_listener != nullptr) {
        g_listener->join();  // it looks at g_stop at least every 100 ms
        delete g_listener;
        g_listener = nullptr;
    }
    if (g_listen_fd >= 0) {
        close(g_listen_fd);
        unlink(g_socket_path.c_str());
    }
    g_listen_fd = -1;
    if (g_lock_fd >= 0) close(g_lock_fd);  // closing releases the lock
    g_lock_fd = -1;
}
