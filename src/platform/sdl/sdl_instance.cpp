// The single-instance lock: a per-user lock file, and a local socket on which
// the running program hears a second start asking it to come to the front.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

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

std::string g_lock_folder;  // where the lock was looked for; the running copy's socket lies there too

// The places for the lock, in order: $VELTRANE_INSTANCE_DIR (tests), the
// user's runtime folder, /tmp.
std::vector<std::string> lock_folders() {
    std::vector<std::string> folders;
    for (const char* variable : {"VELTRANE_INSTANCE_DIR", "XDG_RUNTIME_DIR"})
        if (const char* dir = std::getenv(variable); dir != nullptr && *dir != 0) folders.emplace_back(dir);
    folders.emplace_back("/tmp");
    return folders;
}

// The names carry the user id, so each user has a lock of their own.
std::string base_path(const std::string& folder, const char* name) {
    return folder + "/" + name + "-" + std::to_string(getuid());
}

// Makes a missing folder and the folders above it, for this user only.
bool make_folder(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    struct stat st{};
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Opens the lock file in folder, making the folder when it is missing; -1 with
// errno set when that fails.
int open_lock_file(const std::string& folder, const char* name) {
    struct stat st{};
    if (stat(folder.c_str(), &st) != 0) {
        if (!make_folder(folder)) return -1;
        std::fprintf(stderr, "veltrane: the lock folder %s was missing; it was made\n", folder.c_str());
    }
    return open((base_path(folder, name) + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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
    // The first place that takes a lock file holds it; a place that does not is
    // said, with the next one tried, so no copy runs without the lock unannounced.
    const std::vector<std::string> folders = lock_folders();
    for (size_t i = 0; i < folders.size(); ++i) {
        g_lock_folder = folders[i];
        g_lock_fd = open_lock_file(g_lock_folder, name);
        if (g_lock_fd >= 0) break;
        const char* reason = std::strerror(errno);
        if (i + 1 < folders.size())
            std::fprintf(stderr, "veltrane: no lock can be made in %s (%s); it goes to %s\n", g_lock_folder.c_str(),
                         reason, folders[i + 1].c_str());
        else
            std::fprintf(stderr, "veltrane: no lock can be made in %s (%s); this copy runs without one\n",
                         g_lock_folder.c_str(), reason);
    }
    if (g_lock_fd < 0) return true;
    const std::string base = base_path(g_lock_folder, name);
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
    if (!fill_address(base_path(g_lock_folder, name) + ".sock", address)) return false;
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
