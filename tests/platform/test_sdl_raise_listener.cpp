// The running copy's listener on its single-instance socket, in the test's own
// process: whom it hears, and that silent clients never keep a second start
// from being heard.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>

#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "sdl/sdl_lock_place.h"
#include "sdl/sdl_raise_listener.h"
#include "support/real_window.h"
#include "support/set_up_missing.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uid_t kOtherUser = 65534;

sockaddr_un address_of(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// A client connected to the socket at path, or -1 when it is not taken in
// before the deadline (a connection waits while the listener's queue is full).
int connect_before(const fs::path& path, Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
    if (left.count() <= 0) return -1;
    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval wait{static_cast<time_t>(left.count() / 1000000), static_cast<suseconds_t>(left.count() % 1000000)};
    const sockaddr_un address = address_of(path);
    if (client >= 0 && setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait) == 0 &&
        connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return client;
    if (client >= 0) close(client);
    return -1;
}

// A listening socket in a folder of the test's own, served on a thread of its
// own; raises counts the requests it heard.
class RaiseListener : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fresh_temp_folder("vt_raise_listener");
        ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);  // others may enter, as a user's own place may let them
        folder_fd_ = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder_fd_, 0);
        std::string problem;
        listen_fd_ = sdl::listen_in_folder(folder_fd_, "raise.sock", problem);
        ASSERT_GE(listen_fd_, 0) << problem;
        ASSERT_LT(socket_path().string().size(), sizeof(sockaddr_un::sun_path));
        server_ = std::thread([this] { sdl::serve_raise_requests(listen_fd_, stop_, [this] { ++raises_; }); });
    }

    void TearDown() override {
        stop_ = true;
        if (server_.joinable()) server_.join();
        for (int fd : {listen_fd_, folder_fd_})
            if (fd >= 0) close(fd);
        fs::remove_all(folder_);
    }

    fs::path socket_path() const { return folder_ / "raise.sock"; }

    // Connects as a second start does and asks for the front.
    bool ask_to_raise(Clock::time_point deadline) {
        const int client = connect_before(socket_path(), deadline);
        if (client < 0) return false;
        const bool sent = write(client, "r", 1) == 1;
        close(client);
        return sent;
    }

    fs::path folder_;
    int folder_fd_ = -1;
    int listen_fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> raises_{0};
    std::thread server_;
};

// Run in a forked child: becomes another user, connects, asks for the front,
// and waits until the listener closes the connection. Only calls that are
// safe after a fork in a process with threads.
[[noreturn]] void ask_as_other_user(const sockaddr_un& address) {
    if (setgroups(0, nullptr) != 0 || setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) _exit(10);
    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client < 0 || connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) _exit(11);
    // The listener may close the connection before the request is sent: that
    // is a close too, not a reason to die of SIGPIPE.
    if (send(client, "r", 1, MSG_NOSIGNAL) != 1) _exit(errno == EPIPE || errno == ECONNRESET ? 0 : 12);
    pollfd p{client, POLLIN, 0};
    if (poll(&p, 1, 20000) != 1) _exit(13);
    char byte = 0;
    _exit(read(client, &byte, 1) <= 0 ? 0 : 14);  // closed: nothing is ever sent back
}

// A client of another user (here one the socket lets in, as root may open it
// to all) is closed unheard: its request is never answered.
TEST_F(RaiseListener, AClientOfAnotherUserIsClosedUnheard) {
    if (geteuid() != 0) SKIP_OR_FAIL_UNDER_CI() << "only root can connect as another user";
    ASSERT_EQ(chmod(socket_path().c_str(), 0777), 0);
    const sockaddr_un address = address_of(socket_path());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) ask_as_other_user(address);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "10: no other user, 11: no connection, 13: never closed, 14: answered";
    EXPECT_EQ(raises_.load(), 0) << "another user's request was heard";
    // The user's own request after it is still heard.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
    ASSERT_TRUE(ask_to_raise(deadline));
    EXPECT_TRUE(real_window::eventually([&] { return raises_.load() == 1; }, std::chrono::seconds(20)));
}

// Many clients of the user's own connect and say nothing, then a second start
// asks: it is heard at once, never after a second per silent client (all of
// them would take 50 s). The bound is far above what the listener needs and
// far below what serving them one by one takes.
TEST_F(RaiseListener, ASecondStartIsHeardWhileManySilentClientsWait) {
    constexpr int kSilent = 50;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(15);
    std::vector<int> silent;
    for (int i = 0; i < kSilent; ++i) {
        const int client = connect_before(socket_path(), deadline);
        if (client < 0) break;
        silent.push_back(client);
    }
    EXPECT_EQ(silent.size(), static_cast<size_t>(kSilent)) << "the silent clients were not taken in by the deadline";
    EXPECT_TRUE(ask_to_raise(deadline)) << "the second start was not taken in by the deadline";
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    EXPECT_TRUE(real_window::eventually([&] { return raises_.load() == 1; }, left))
        << "the second start was not heard by the deadline";
    for (int fd : silent) close(fd);
}

}  // namespace
