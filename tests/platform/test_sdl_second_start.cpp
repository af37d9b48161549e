// A second start of the real program while another copy holds the lock: it
// waits for the running copy's socket, which that copy makes only a moment
// after taking the lock. Run with SDL's offscreen video driver, so no display
// is needed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "sdl/sdl_lock_place.h"
#include "support/real_window.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgramName = "Veltrane";  // the name the player takes its lock by

std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The state letter of process pid in /proc ('R' running, 'S' asleep, 'Z'
// ended and not yet reaped, ...); 0 when it cannot be read.
char process_state(pid_t pid) {
    const std::string stat = real_window::read_proc_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(") ");
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

// Whether a close of a file opened for writing was heard on the inotify
// descriptor within timeout.
bool heard_close(int inotify_fd, std::chrono::milliseconds timeout) {
    pollfd p{inotify_fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(timeout.count())) != 1) return false;
    alignas(inotify_event) char buffer[4096];
    const ssize_t got = read(inotify_fd, buffer, sizeof buffer);
    for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if ((event->mask & IN_CLOSE_WRITE) != 0) return true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    return false;
}

// The lock held as a running copy holds it, in a private folder, with no
// socket beside it yet: the moment between a copy's taking the lock and its
// making the socket. The lock is given back when the test ends, and a player
// still running then is killed.
class SecondStart : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fresh_temp_folder("vt_second_start");
        lock_folder_ = folder_ / "locks";
        fs::create_directories(lock_folder_);
        fs::create_directories(folder_ / "game");
        ASSERT_EQ(chmod(lock_folder_.c_str(), 0700), 0);
        lock_folder_fd_ = open(lock_folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(lock_folder_fd_, 0);
        const std::string lock_name = sdl::lock_file_name(kProgramName, ".lock");
        lock_fd_ = openat(lock_folder_fd_, lock_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(lock_fd_, 0);
        ASSERT_EQ(flock(lock_fd_, LOCK_EX | LOCK_NB), 0);
        // Watched only now, so what is heard is another's closing of the lock file.
        inotify_fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ASSERT_GE(inotify_fd_, 0);
        ASSERT_GE(inotify_add_watch(inotify_fd_, (lock_folder_ / lock_name).c_str(), IN_CLOSE_WRITE), 0);
    }

    void TearDown() override {
        if (player_ > 0 && !real_window::wait_exit(player_, std::chrono::milliseconds(0))) {
            kill(player_, SIGKILL);
            real_window::wait_exit(player_, std::chrono::seconds(20));
        }
        for (int fd : {listen_fd_, inotify_fd_, lock_fd_, lock_folder_fd_})
            if (fd >= 0) close(fd);
    }

    // The player started as a second copy, its output in the log.
    void start_player() {
        const std::vector<std::string> env = {"DISPLAY=", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                              "VELTRANE_INSTANCE_DIR=" + lock_folder_.string()};
        player_ = real_window::spawn({VT_PLAYER_EXE}, env, (folder_ / "game").string(), log().string());
        ASSERT_GT(player_, 0);
    }

    // Makes the socket as the running copy does, listened on from now.
    void make_socket() {
        std::string problem;
        listen_fd_ = sdl::listen_in_folder(lock_folder_fd_, sdl::lock_file_name(kProgramName, ".sock"), problem);
        ASSERT_GE(listen_fd_, 0) << problem;
    }

    // The byte the copy that connected sent, or nothing when none connected.
    std::optional<char> request_heard() {
        pollfd p{listen_fd_, POLLIN, 0};
        if (poll(&p, 1, 0) != 1) return std::nullopt;
        const int client = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return std::nullopt;
        char request = 0;
        const bool read_one = read(client, &request, 1) == 1;
        close(client);
        return read_one ? std::optional<char>(request) : std::nullopt;
    }

    fs::path log() const { return folder_ / "player.log"; }

    fs::path folder_, lock_folder_;
    int lock_folder_fd_ = -1, lock_fd_ = -1, inotify_fd_ = -1, listen_fd_ = -1;
    pid_t player_ = -1;
};

// The second copy finds the lock held (it closes the lock file it could not
// lock) and no socket, and sleeps between its tries; the socket made then is
// found, and the running copy asked to come forward.
TEST_F(SecondStart, WaitsForTheSocketTheRunningCopyMakesAfterTakingTheLock) {
    ASSERT_NO_FATAL_FAILURE(start_player());
    ASSERT_TRUE(heard_close(inotify_fd_, std::chrono::seconds(30)))
        << "the player never found the lock held: " << read_text(log());
    // Asleep once it has tried and found no socket (or ended, when it gave up at once).
    ASSERT_TRUE(real_window::eventually(
        [&] {
            const char state = process_state(player_);
            return state == 'S' || state == 'Z' || state == 0;
        },
        std::chrono::seconds(30)));
    ASSERT_NO_FATAL_FAILURE(make_socket());
    const std::optional<int> ended = real_window::wait_exit(player_, std::chrono::seconds(20));
    const std::string said = read_text(log());
    EXPECT_EQ(ended, std::optional<int>(1)) << said;
    EXPECT_NE(said.find("veltrane: another copy is running; it was brought to the front\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("did not answer"), std::string::npos) << said;
    EXPECT_EQ(request_heard(), std::optional<char>('r'));
}

}  // namespace
