#include "sdl_lock_place.h"

#include <fcntl.h>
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
#include <thread>

#include "testing/plat_lock_testing.h"

namespace sdl {

namespace {

std::atomic<int> g_next_flock_error{0};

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
    const std::string file = lock_file_name(name, ".lock");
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

// flock without waiting; 0, or the error it failed with.
int lock_without_waiting(int fd) {
    if (int forced = g_next_flock_error.exchange(0); forced != 0) return forced;
    return flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

// Tries to take the lock at one place. Only a lock already held means another
// copy runs; any other failure (a file system that cannot hold locks) leaves
// the reason in problem, as a place that cannot take the lock file does.
LockOutcome take_lock_at(const std::string& where, const char* name, LockPlace& place, std::string& problem) {
    place.folder_fd = open_lock_folder(where, place.folder, problem);
    if (place.folder_fd < 0) return LockOutcome::none;
    place.lock_fd = open_lock_file(place.folder_fd, place.folder, name, problem);
    if (place.lock_fd >= 0) {
        const int error = lock_without_waiting(place.lock_fd);
        if (error == 0) return LockOutcome::taken;
        close(place.lock_fd);
        place.lock_fd = -1;
        if (error == EWOULDBLOCK) return LockOutcome::held_by_other_copy;
        problem = place.folder + "/" + lock_file_name(name, ".lock") + " cannot be locked: " + std::strerror(error);
    }
    close_lock_place(place);
    return LockOutcome::none;
}

// The checked folder's own path, through its descriptor: it names that folder
// whatever is put at the folder's name later.
bool fill_address(int folder_fd, const std::string& name, sockaddr_un& address) {
    const std::string path = "/proc/self/fd/" + std::to_string(folder_fd) + "/" + name;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Gives the socket just bound at name in the folder to the user alone, as the
// umask may have left it open; empty, or what keeps it open.
std::string close_to_others(int folder_fd, const std::string& name) {
    struct stat st{};
    if (fchmodat(folder_fd, name.c_str(), 0600, 0) != 0 ||
        fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::strerror(errno);
    if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0)
        return "it cannot be closed to other users";
    return {};
}

// One try at reaching the socket: its descriptor, or -1 and whether the
// socket may yet come (missing, or no one listening on it yet).
struct Connection {
    int fd = -1;
    bool may_come = false;
};

Connection try_connect(int folder_fd, const std::string& name) {
    // Only a socket of the user's own, never one a link leads to, is asked.
    struct stat st{};
    sockaddr_un address;
    if (fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {-1, errno == ENOENT};
    if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid() || !fill_address(folder_fd, name, address)) return {};
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return {fd, false};
    const bool may_come = errno == ECONNREFUSED || errno == ENOENT;
    close(fd);
    return {-1, may_come};
}

}  // namespace

void pause_a_moment() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

std::vector<std::string> lock_places() {
    std::vector<std::string> places;
    for (const char* variable : {"VELTRANE_INSTANCE_DIR", "XDG_RUNTIME_DIR"})
        if (const char* dir = std::getenv(variable); dir != nullptr && *dir != 0) places.emplace_back(dir);
    places.emplace_back("/tmp");
    return places;
}

std::string lock_file_name(const char* name, const char* suffix) {
    return std::string(name) + "-" + std::to_string(getuid()) + suffix;
}

LockOutcome take_first_lock(const std::vector<std::string>& places, const char* name, LockPlace& place) {
    for (size_t i = 0; i < places.size(); ++i) {
        std::string problem;
        const LockOutcome outcome = take_lock_at(places[i], name, place, problem);
        if (outcome != LockOutcome::none) return outcome;
        if (i + 1 < places.size())
            std::fprintf(stderr, "veltrane: no lock can be made in %s (%s); it goes to %s\n", places[i].c_str(),
                         problem.c_str(), places[i + 1].c_str());
        else
            std::fprintf(stderr, "veltrane: no lock can be made in %s (%s); this copy runs without one\n",
                         places[i].c_str(), problem.c_str());
    }
    return LockOutcome::none;
}

void close_lock_place(LockPlace& place) {
    if (place.lock_fd >= 0) close(place.lock_fd);  // closing releases the lock
    if (place.folder_fd >= 0) close(place.folder_fd);
    place = LockPlace{};
}

int listen_in_folder(int folder_fd, const std::string& name, std::string& problem) {
    sockaddr_un address;
    if (unlinkat(folder_fd, name.c_str(), 0) != 0 && errno != ENOENT) {
        problem = std::strerror(errno);
        return -1;
    }
    if (!fill_address(folder_fd, name, address)) {
        problem = "the path is too long";
        return -1;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        problem = std::strerror(errno);
    } else {
        // Listened on only once closed to others, so no one else ever reaches it.
        problem = close_to_others(folder_fd, name);
        if (problem.empty() && listen(fd, 4) == 0) return fd;
        if (problem.empty()) problem = std::strerror(errno);
        unlinkat(folder_fd, name.c_str(), 0);
    }
    if (fd >= 0) close(fd);
    return -1;
}

int connect_in_folder(int folder_fd, const std::string& name, std::chrono::milliseconds patience,
                      const std::function<void()>& pause) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const Connection tried = try_connect(folder_fd, name);
        if (tried.fd >= 0 || !tried.may_come || std::chrono::steady_clock::now() >= deadline) return tried.fd;
        pause();
    }
}

}  // namespace sdl

void plat_lock_fail_next_flock(int error) { sdl::g_next_flock_error = error; }
