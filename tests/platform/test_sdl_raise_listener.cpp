// The running copy's listener on its single-instance socket: whom it hears,
// how long and how many clients it holds, that silent clients never keep a
// second start from being heard, and that at its descriptor limit it waits
// rather than spins.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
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

// Whether the listener has let the client go: it closed its end (the client
// reads the end of the stream). Waits for it until the deadline.
bool let_go_before(int client, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{client, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready != 1) return false;
        char byte = 0;
        return read(client, &byte, 1) <= 0;
    }
}

// A listening socket in a folder of the test's own.
class RaiseListenerSocket : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fresh_temp_folder("vt_raise_listener");
        ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);  // others may enter, as a user's own place may let them
        folder_fd_ = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder_fd_, 0);
        std::string problem;
        listen_fd_ = sdl::listen_in_folder(folder_fd_, "raise.sock", problem);
        ASSERT_GE(listen_fd_, 0) << problem;
    }

    void TearDown() override {
        for (int fd : {listen_fd_, folder_fd_})
            if (fd >= 0) close(fd);
        fs::remove_all(folder_);
    }

    fs::path socket_path() const { return folder_ / "raise.sock"; }
    // The socket reached through the open folder, as the player reaches its
    // own: short whatever the length of the temporary folder's path.
    fs::path connect_path() const { return "/proc/self/fd/" + std::to_string(folder_fd_) + "/raise.sock"; }

    // Connects as a second start does and asks for the front.
    bool ask_to_raise(Clock::time_point deadline) {
        const int client = connect_before(connect_path(), deadline);
        if (client < 0) return false;
        // A listener that let the client go at once makes it a failed send, not a SIGPIPE.
        const bool sent = send(client, "r", 1, MSG_NOSIGNAL) == 1;
        close(client);
        return sent;
    }

    fs::path folder_;
    int folder_fd_ = -1;
    int listen_fd_ = -1;
};

// The socket served on a thread of its own, with the listener's bounds as the
// player has them unless a test asks for others; raises counts the requests
// it heard.
class RaiseListener : public RaiseListenerSocket {
protected:
    void SetUp() override {
        RaiseListenerSocket::SetUp();
        if (HasFatalFailure()) return;
        server_ = std::thread([this] { sdl::serve_raise_requests(listen_fd_, stop_, [this] { ++raises_; }, bounds_); });
    }

    void TearDown() override {
        stop_ = true;
        if (server_.joinable()) server_.join();
        RaiseListenerSocket::TearDown();
    }

    sdl::RaiseListenerBounds bounds_;
    std::atomic<bool> stop_{false};
    std::atomic<int> raises_{0};
    std::thread server_;
};

// A listener that would wait an hour for a silent client: only the bound on
// the clients held lets one go.
class PatientRaiseListener : public RaiseListener {
protected:
    PatientRaiseListener() { bounds_.request_wait = std::chrono::hours(1); }
};

// Run in a forked child: becomes another user, connects, asks for the front,
// and waits until the listener closes the connection. Only calls that are
// safe after a fork in a process with threads. The socket is reached from
// inside its folder (the other user may not open /proc/self/fd after setuid),
// so its path is short whatever the temporary folder's.
[[noreturn]] void ask_as_other_user(int folder_fd) {
    const sockaddr_un address = address_of("raise.sock");
    if (fchdir(folder_fd) != 0) _exit(15);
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
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) ask_as_other_user(folder_fd_);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "10: no other user, 11: no connection, 13: never closed, 14: answered, 15: no folder";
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
        const int client = connect_before(connect_path(), deadline);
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

// A client that connects and says nothing is let go after a second: it is
// never let go sooner, and soon after.
TEST_F(RaiseListener, ASilentClientIsLetGoAfterASecond) {
    const Clock::time_point connected = Clock::now();
    const int silent = connect_before(connect_path(), connected + std::chrono::seconds(5));
    ASSERT_GE(silent, 0);
    EXPECT_TRUE(let_go_before(silent, connected + std::chrono::seconds(5))) << "the silent client was still held after 5 s";
    EXPECT_GE(Clock::now() - connected, std::chrono::seconds(1)) << "the silent client was let go before its second";
    close(silent);
    EXPECT_EQ(raises_.load(), 0);
}

// Sixteen silent clients are held; a seventeenth lets the oldest go, and only
// it: the others are still held, and the newest one is heard.
TEST_F(PatientRaiseListener, AtMostSixteenClientsAreHeldAndANewOneLetsTheOldestGo) {
    constexpr int kHeld = 16;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
    std::vector<int> clients;
    for (int i = 0; i < kHeld + 1; ++i) {
        const int client = connect_before(connect_path(), deadline);
        ASSERT_GE(client, 0) << "client " << i << " was not taken in by the deadline";
        clients.push_back(client);
    }
    EXPECT_TRUE(let_go_before(clients[0], deadline)) << "the oldest client was still held with 17 connected";
    // The seventeenth was taken in (it let the first go): none of the others is let go.
    for (int i = 1; i <= kHeld; ++i) EXPECT_FALSE(let_go_before(clients[i], Clock::now())) << "client " << i << " was let go";
    ASSERT_EQ(write(clients[kHeld], "r", 1), 1);
    EXPECT_TRUE(real_window::eventually([&] { return raises_.load() == 1; }, std::chrono::seconds(20)))
        << "the newest client's request was not heard";
    for (int fd : clients) close(fd);
}

// Marks, in a child serving the socket, each request heard: one byte on the
// pipe, and the listener stops.
struct HeardInChild {
    int pipe_fd;
    std::atomic<bool> stop{false};
    void operator()() {
        stop = true;
        if (write(pipe_fd, "r", 1) != 1) _exit(3);
    }
};

// Lowers the descriptor limit of this process so that only free more
// descriptors can be opened; false when it cannot.
bool leave_only_free_descriptors(int free) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    int fd = 0;
    for (int found = 0; found < free; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) ++found;
    if (static_cast<rlim_t>(fd) > limit.rlim_cur) return false;
    limit.rlim_cur = static_cast<rlim_t>(fd);
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// Whether a connection waits on the listening socket that the listener has
// not taken yet (the test shares the socket with the child serving it).
bool connection_waits(int listen_fd) {
    pollfd p{listen_fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
}

// The descriptors a process has free: its open-file limit less those it
// holds below the limit (one above it, inherited, takes no room).
long free_descriptors_of(pid_t pid) {
    const std::string limits = real_window::read_proc_file("/proc/" + std::to_string(pid) + "/limits");
    const size_t at = limits.find("Max open files");
    if (at == std::string::npos) return -1;
    const long limit = std::strtol(limits.c_str() + at + std::strlen("Max open files"), nullptr, 10);
    long held = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
        if (std::strtol(entry.path().filename().c_str(), nullptr, 10) < limit) ++held;
    return error ? -1 : limit - held;
}

// Whether the process (of one thread) is asleep: waiting, not busy between two waits.
bool waits_asleep(pid_t pid) {
    const std::string stat = real_window::read_proc_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(") ");
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

// Descriptors the player's game needs at most at once, to start a game, load
// and save: they stay free however few there are.
constexpr long kGameNeeds = 4;

struct FreeBeforeClients {
    const char* name;
    int free;             // descriptors free when the silent clients come
    bool holds_a_client;  // whether a client can be held, to hear a second start
};

class ClientsLeaveDescriptors : public RaiseListenerSocket, public testing::WithParamInterface<FreeBeforeClients> {};

// Run in a forked child, on its only thread: serves the socket with free
// descriptors free, each client given an hour to speak (only the share of
// descriptors the clients may take lets one go), until a request is heard.
// Like a program started by another that kept descriptors open for it, the
// child holds a few above its limit: they take none of the room below it.
constexpr int kAboveTheLimit = 3;
[[noreturn]] void serve_patiently_with_free(int listen_fd, int heard_fd, int free) {
    for (int i = 0; i < kAboveTheLimit; ++i)
        if (fcntl(heard_fd, F_DUPFD_CLOEXEC, 200) < 0) _exit(2);
    if (!leave_only_free_descriptors(free)) _exit(2);
    HeardInChild heard{heard_fd};
    sdl::RaiseListenerBounds patient;
    patient.request_wait = std::chrono::hours(1);
    sdl::serve_raise_requests(listen_fd, heard.stop, [&heard] { heard(); }, patient);
    _exit(0);
}

// More silent clients than the listener ever holds come to a copy with few
// descriptors free: they leave it at least 8 free (or half of those free
// before they came, where that is fewer) and always what the game needs, and
// a second start that comes after them is still heard.
TEST_P(ClientsLeaveDescriptors, SilentClientsLeaveTheGameItsDescriptors) {
    const FreeBeforeClients& before = GetParam();
    int heard[2];
    ASSERT_EQ(pipe2(heard, O_CLOEXEC), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(heard[0]);
        serve_patiently_with_free(listen_fd_, heard[1], before.free);
    }
    close(heard[1]);
    ASSERT_TRUE(real_window::eventually([&] { return free_descriptors_of(child) == before.free; }, std::chrono::seconds(20)))
        << "the child's limit was not lowered";
    constexpr int kSilent = 24;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    std::vector<int> silent;
    for (int i = 0; i < kSilent; ++i) {
        const int client = connect_before(connect_path(), deadline);
        if (client >= 0) silent.push_back(client);
    }
    // Each one that came has been taken in (the held ones let go as new ones
    // came), and the listener waits again: it holds what it keeps holding.
    real_window::eventually([&] { return !connection_waits(listen_fd_) && waits_asleep(child); }, std::chrono::seconds(5));
    const long free_after = free_descriptors_of(child);
    EXPECT_EQ(silent.size(), static_cast<size_t>(kSilent)) << "the silent clients were not taken in";
    EXPECT_GE(free_after, std::min<long>(8, (before.free + 1) / 2)) << "of " << before.free << " free";
    EXPECT_GE(free_after, std::min<long>(before.free, kGameNeeds)) << "of " << before.free << " free";
    if (before.holds_a_client) {
        EXPECT_FALSE(let_go_before(silent.back(), Clock::now())) << "no client is held, none to hear a second start";
        EXPECT_TRUE(ask_to_raise(Clock::now() + std::chrono::seconds(20)));
        pollfd p{heard[0], POLLIN, 0};
        EXPECT_EQ(poll(&p, 1, 20000), 1) << "the second start was not heard";
    }
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(heard[0]);
    for (int fd : silent) close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    RaiseListener, ClientsLeaveDescriptors,
    testing::Values(FreeBeforeClients{"AsThePlayerAtALimitOf24", 11, true}, FreeBeforeClients{"Plenty", 40, true},
                    FreeBeforeClients{"OneBeyondTheGamesOwn", 5, true},
                    FreeBeforeClients{"OnlyTheGamesOwn", 3, false}),
    [](const testing::TestParamInfo<FreeBeforeClients>& info) { return std::string(info.param.name); });

// Run in a forked child: serves the socket on a thread, with
// kFreeDescriptors descriptors free, until a request is heard. Once told on
// game_fd (after the listener has taken its first clients), the child's own
// thread takes every descriptor still free, as a game's files may, and says so
// on game_fd.
constexpr int kFreeDescriptors = 10;
[[noreturn]] void serve_at_the_limit(int listen_fd, int heard_fd, int game_fd) {
    if (!leave_only_free_descriptors(kFreeDescriptors)) _exit(2);
    HeardInChild heard{heard_fd};
    std::thread listener([&] { sdl::serve_raise_requests(listen_fd, heard.stop, [&heard] { heard(); }); });
    char told = 0;
    if (read(game_fd, &told, 1) != 1) _exit(4);
    while (open("/dev/null", O_RDONLY | O_CLOEXEC) >= 0) {
    }
    if (write(game_fd, "t", 1) != 1) _exit(4);
    listener.join();
    _exit(0);
}

// The player at its descriptor limit, in a child process so that the test's
// own limit stays: the listener holds a few clients, then the game's files
// take every descriptor left. While clients wait that it has no descriptor
// for, its listener waits instead of trying again and again (it uses a small
// part of the time the clients wait), and a second start that comes after them
// is brought forward once the held clients' seconds are up.
TEST_F(RaiseListenerSocket, AtTheDescriptorLimitTheListenerWaitsAndStillHearsASecondStart) {
    int heard[2];
    ASSERT_EQ(pipe2(heard, O_CLOEXEC), 0);
    int game[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, game), 0);
    const Clock::time_point started = Clock::now();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(heard[0]);
        close(game[0]);
        serve_at_the_limit(listen_fd_, heard[1], game[1]);
    }
    close(heard[1]);
    close(game[1]);
    const Clock::time_point deadline = started + std::chrono::seconds(30);
    // Clients the listener holds, then as many that wait in the socket's queue
    // once the game has taken the rest, and the second start behind them.
    constexpr int kHeldFirst = 2;
    std::vector<int> silent;
    for (int i = 0; i < kHeldFirst; ++i) {
        const int client = connect_before(connect_path(), deadline);
        if (client >= 0) silent.push_back(client);
    }
    EXPECT_TRUE(real_window::eventually([&] { return !connection_waits(listen_fd_); }, std::chrono::seconds(20)))
        << "the first clients were not taken in";
    char taken = 0;
    EXPECT_TRUE(write(game[0], "g", 1) == 1 && read(game[0], &taken, 1) == 1) << "the child's game took no descriptors";
    for (int i = 0; i < kHeldFirst; ++i) {
        const int client = connect_before(connect_path(), deadline);
        if (client >= 0) silent.push_back(client);
    }
    EXPECT_EQ(silent.size(), static_cast<size_t>(2 * kHeldFirst)) << "the silent clients were not taken in";
    EXPECT_TRUE(ask_to_raise(deadline)) << "the second start was not taken in by the deadline";
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd p{heard[0], POLLIN, 0};
    const bool brought_forward = poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0))) == 1;
    EXPECT_TRUE(brought_forward) << "the second start was not heard by the deadline";
    if (!brought_forward) kill(child, SIGKILL);
    int status = 0;
    rusage used{};
    ASSERT_EQ(wait4(child, &status, 0, &used), child);
    const auto waited = Clock::now() - started;
    close(heard[0]);
    close(game[0]);
    for (int fd : silent) close(fd);
    if (brought_forward) {
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0)
            << "2: the limit could not be lowered, 3: the request could not be told, 4: the game was not told";
    }
    const auto cpu = std::chrono::seconds(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                     std::chrono::microseconds(used.ru_utime.tv_usec + used.ru_stime.tv_usec);
    EXPECT_GE(waited, std::chrono::seconds(1)) << "the second start was heard before any held client's second was up";
    EXPECT_LT(cpu * 20, waited) << "the listener used "
                                << std::chrono::duration_cast<std::chrono::milliseconds>(cpu).count() << " ms of CPU in "
                                << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms";
}

}  // namespace
