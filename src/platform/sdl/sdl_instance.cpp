// The single-instance lock: a per-user lock file, and a local socket on which
// the running program hears a second start asking it to come to the front.
// Both lie in a folder only the user writes (a folder of the user's own where
// the place is shared, as /tmp is), and neither is reached through a link, so
// what another user leaves there cannot stop the program or misdirect it.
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
std::string g_socket_name;  // the socket's name in the lock folder

// The checked folder holding the lock (the running copy's socket lies there
// too): its path and an open descriptor, so the files in it are reached
// without looking its path up again.
std::string g_lock_folder;
int g_lock_folder_fd = -1;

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
std::string file_name(const char* name, const char* suffix) {
    return std::string(name) + "-" + std::to_string(getuid()) + suffix;
}

// The user's own folder inside a place that other users may write.
std::string own_folder_name() { return "veltrane-" + std::to_string(getuid()); }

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

constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;

// Why name in folder could not be opened, worded for the line that says so:
// a link or a thing of the wrong kind at the name is named as such, any other
// failure by the system's own words.
std::string open_failure(int folder_fd, const std::string& path, const char* name, bool want_folder) {
    const int error = errno;
    struct stat st{};
    if (fstatat(folder_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) return path + " is a link";
        if (want_folder && !S_ISDIR(st.st_mode)) return path + " is not a folder";
        if (!want_folder && !S_ISREG(st.st_mode)) return path + " is not a regular file";
    }
    return std::strerror(error);
}

// What keeps an opened file or folder of the lock from being taken as the
// user's own: empty when nothing does.
std::string ownership_problem(const struct stat& st, const std::string& path, mode_t closed_bits) {
    if (st.st_uid != geteuid()) return path + " belongs to another user";
    if ((st.st_mode & closed_bits) != 0) return path + " is open to other users";
    return {};
}

// Opens (making it when missing) the user's own folder inside a place others
// may write: a folder, not a link, the user's, and closed to everyone else.
int open_own_folder(int place_fd, const std::string& place, std::string& problem) {
    const std::string name = own_folder_name();
    const std::string path = place + "/" + name;
    if (mkdirat(place_fd, name.c_str(), 0700) != 0 && errno != EEXIST) {
        problem = std::strerror(errno);
        return -1;
    }
    int fd = openat(place_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        problem = open_failure(place_fd, path, name.c_str(), true);
        return -1;
    }
    struct stat st{};
    problem = fstat(fd, &st) != 0 ? std::strerror(errno) : ownership_problem(st, path, 077);
    if (problem.empty()) return fd;
    close(fd);
    return -1;
}

// Opens the folder that holds the lock at a place, making the place when it
// is missing: the place itself when only its owner (the user or the system)
// writes there, else the user's own folder inside it, so that nothing another
// user plants in a shared place can be taken for the lock or the socket.
// Sets folder to its path; -1 with the reason in problem when it fails.
int open_lock_folder(const std::string& place, std::string& folder, std::string& problem) {
    struct stat st{};
    if (stat(place.c_str(), &st) != 0) {
        if (!make_folder(place)) {
            problem = std::strerror(errno);
            return -1;
        }
        std::fprintf(stderr, "veltrane: the lock folder %s was missing; it was made\n", place.c_str());
    }
    int place_fd = open(place.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (place_fd < 0 || fstat(place_fd, &st) != 0) {
        problem = std::strerror(errno);
        if (place_fd >= 0) close(place_fd);
        return -1;
    }
    if (st.st_uid != geteuid() && st.st_uid != 0) {
        problem = place + " belongs to another user";
        close(place_fd);
        return -1;
    }
    folder = place;
    if ((st.st_mode & kWritableByOthers) == 0) return place_fd;
    folder = place + "/" + own_folder_name();
    int own_fd = open_own_folder(place_fd, place, problem);
    close(place_fd);
    return own_fd;
}

// Opens the lock file in the checked folder without following a link at its
// name, and takes it only when it is a plain file of the user's own that no
// one else may write or reach by another name; -1 with the reason in problem.
int open_lock_file(int folder_fd, const std::string& folder, const char* name, std::string& problem) {
    const std::string file = file_name(name, ".lock");
    const std::string path = folder + "/" + file;
    int fd = openat(folder_fd, file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        problem = open_failure(folder_fd, path, file.c_str(), false);
        return -1;
    }
    struct stat st{};
    if (fstat(fd, &st) != 0) problem = std::strerror(errno);
    else if (!S_ISREG(st.st_mode)) problem = path + " is not a regular file";
    else if (st.st_nlink != 1) problem = path + " has other links";
    else problem = ownership_problem(st, path, kWritableByOthers);
    if (problem.empty()) return fd;
    close(fd);
    return -1;
}

// Finds the first place whose checked folder takes the lock file; the lock
// file's descriptor, or -1. A place that does not is said, with the next one
// tried, so no copy runs without the lock unannounced.
int open_first_lock(const char* name) {
    const std::vector<std::string> places = lock_folders();
    for (size_t i = 0; i < places.size(); ++i) {
        std::string problem;
        g_lock_folder_fd = open_lock_folder(places[i], g_lock_folder, problem);
        if (g_lock_folder_fd >= 0) {
            int fd = open_lock_file(g_lock_folder_fd, g_lock_folder, name, problem);
            if (fd >= 0) return fd;
            close(g_lock_folder_fd);
            g_lock_folder_fd = -1;
        }
        if (i + 1 < places.size())
            std::fprintf(stderr, "veltrane: no lock can be made in %s (%s); it goes to %s\n", places[i].c_str(),
                         problem.c_str(), places[i + 1].c_str());
        else
            std::fprintf(stderr, "veltrane: no lock can be made in %s (%s); this copy runs without one\n",
                         places[i].c_str(), problem.c_str());
    }
    return -1;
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

// Makes the socket on which a second start asks this copy to come forward;
// said when it cannot be made, since a second start then only finds no answer.
void listen_for_second_starts(const char* name) {
    // The lock is ours, so any socket left behind is stale.
    g_socket_name = file_name(name, ".sock");
    const std::string path = g_lock_folder + "/" + g_socket_name;
    sockaddr_un address;
    const char* problem = nullptr;
    if (unlinkat(g_lock_folder_fd, g_socket_name.c_str(), 0) != 0 && errno != ENOENT) problem = std::strerror(errno);
    else if (!fill_address(path, address)) problem = "the path is too long";
    else if ((g_listen_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) < 0 ||
             bind(g_listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(g_listen_fd, 4) != 0)
        problem = std::strerror(errno);
    if (problem == nullptr) {
        g_stop = false;
        g_listener = new std::thread(listen_for_raise);
        return;
    }
    std::fprintf(stderr, "veltrane: no socket can be made at %s (%s); a second start cannot bring this copy forward\n",
                 path.c_str(), problem);
    if (g_listen_fd >= 0) close(g_listen_fd);
    g_listen_fd = -1;
}

}  // namespace

bool plat_instance_lock(const char* name) {
    g_lock_fd = open_first_lock(name);
    if (g_lock_fd < 0) return true;
    if (flock(g_lock_fd, LOCK_EX | LOCK_NB) != 0) {
        close(g_lock_fd);
        g_lock_fd = -1;
        return false;  // the folder stays open for plat_instance_raise_other
    }
    listen_for_second_starts(name);
    return true;
}

bool plat_instance_raise_other(const char* name) {
    // Only a socket of the user's own, never one a link leads to, is asked.
    const std::string file = file_name(name, ".sock");
    struct stat st{};
    sockaddr_un address;
    if (g_lock_folder_fd < 0 || fstatat(g_lock_folder_fd, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISSOCK(st.st_mode) || st.st_uid != geteuid() || !fill_address(g_lock_folder + "/" + file, address))
        return false;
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
        unlinkat(g_lock_folder_fd, g_socket_name.c_str(), 0);
    }
    g_listen_fd = -1;
    if (g_lock_fd >= 0) close(g_lock_fd);  // closing releases the lock
    g_lock_fd = -1;
    if (g_lock_folder_fd >= 0) close(g_lock_folder_fd);
    g_lock_folder_fd = -1;
}
