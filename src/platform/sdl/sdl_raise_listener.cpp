#include "sdl_raise_listener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <deque>
#include <vector>

namespace sdl {

namespace {

using Clock = std::chrono::steady_clock;

// How often the listener looks at stop, so a quit never waits on it longer.
constexpr int kStopCheckMs = 100;
// How long a client that has connected is given to send its request: a second
// start sends it at once; one that sends nothing is let go.
constexpr Clock::duration kRequestWait = std::chrono::seconds(1);
// The most clients held at once; each one held is a descriptor of this copy.
constexpr size_t kMostHeld = 16;

struct Client {
    int fd;
    Clock::time_point deadline;
};

// Whether the client connected as this copy's own user (its credentials as
// the system took them at the connection, not as the client says).
bool is_users_own(int client) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return getsockopt(client, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && size == sizeof credentials &&
           credentials.uid == geteuid();
}

// Reads the request the client has sent, if any (without waiting), answers it
// and closes the client.
void answer(const Client& client, const std::function<void()>& raise) {
    char request = 0;
    if (read(client.fd, &request, 1) == 1 && request == 'r') raise();
    close(client.fd);
}

// Takes every connection that waits. One of another user is closed at once;
// when kMostHeld are held, the oldest is let go (its request answered if it
// came), so a new client is always heard.
void take_new_clients(int listen_fd, std::deque<Client>& clients, const std::function<void()>& raise) {
    for (;;) {
        const int fd = accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == ECONNABORTED || errno == EINTR) continue;  // that client gave up; others may wait
            return;
        }
        if (!is_users_own(fd)) {
            close(fd);
            continue;
        }
        if (clients.size() == kMostHeld) {
            answer(clients.front(), raise);
            clients.pop_front();
        }
        clients.push_back({fd, Clock::now() + kRequestWait});
    }
}

// How long the next poll may wait: until the oldest client's time is up, and
// never longer than kStopCheckMs.
int poll_timeout_ms(const std::deque<Client>& clients) {
    if (clients.empty()) return kStopCheckMs;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(clients.front().deadline - Clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, kStopCheckMs));
}

}  // namespace

void serve_raise_requests(int listen_fd, const std::atomic<bool>& stop, const std::function<void()>& raise) {
    std::deque<Client> clients;  // in the order they came, so also by deadline
    std::vector<pollfd> watched;
    while (!stop.load()) {
        watched.assign(1, pollfd{listen_fd, POLLIN, 0});
        for (const Client& client : clients) watched.push_back(pollfd{client.fd, POLLIN, 0});
        if (poll(watched.data(), watched.size(), poll_timeout_ms(clients)) < 0) continue;
        // Those that spoke (or hung up) are answered, those whose time is up let go.
        const Clock::time_point now = Clock::now();
        std::deque<Client> waiting;
        for (size_t i = 0; i < clients.size(); ++i) {
            if (watched[i + 1].revents != 0) answer(clients[i], raise);
            else if (now >= clients[i].deadline) close(clients[i].fd);
            else waiting.push_back(clients[i]);
        }
        clients.swap(waiting);
        if ((watched[0].revents & POLLIN) != 0) take_new_clients(listen_fd, clients, raise);
    }
    for (const Client& client : clients) close(client.fd);
}

}  // namespace sdl
