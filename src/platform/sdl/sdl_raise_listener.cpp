#include "sdl_raise_listener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "sdl_free_descriptors.h"

namespace sdl {

namespace {

using Clock = std::chrono::steady_clock;

// How often the listener looks at stop, so a quit never waits on it longer.
constexpr int kStopCheckMs = 100;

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

// Whether accept failed for want of a descriptor (of this process or of the
// system) or of memory: the client stays queued, and trying again at once
// fails again until something is closed.
bool out_of_descriptors(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// How many clients may be held, given the descriptors that were free before
// any was held (those free now and those the clients hold): half of what is
// left of them once the game's own are kept, at least one (a second start
// sends its request a moment after it connects), and never more than
// bounds.most_held. None when nothing is left beyond the game's own; all of
// bounds.most_held when it cannot be told.
size_t clients_allowed(std::optional<long> free_now, size_t held, const RaiseListenerBounds& bounds) {
    if (!free_now) return bounds.most_held;
    const long before_clients = *free_now + static_cast<long>(held);
    const long beyond_kept = before_clients - static_cast<long>(bounds.kept_for_the_game);
    if (beyond_kept <= 0) return 0;
    return std::min(bounds.most_held, std::max<size_t>(1, static_cast<size_t>(beyond_kept / 2)));
}

// Takes every connection that waits. One of another user is closed at once;
// when as many are held as may be, the oldest is let go (its request answered
// if it came), so a new client is always heard. False when a client waits
// that no descriptor is left to take it with.
bool take_new_clients(int listen_fd, std::deque<Client>& clients, const std::function<void()>& raise,
                      const RaiseListenerBounds& bounds) {
    // Told once for all the clients that come at once: they are taken in a
    // moment in which the game's own descriptors hardly change.
    std::optional<size_t> allowed;
    for (;;) {
        const int fd = accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == ECONNABORTED || errno == EINTR) continue;  // that client gave up; others may wait
            return !out_of_descriptors(errno);
        }
        if (!is_users_own(fd)) {
            close(fd);
            continue;
        }
        if (!allowed) allowed = clients_allowed(free_descriptors(), clients.size() + 1, bounds);
        const Client client{fd, Clock::now() + bounds.request_wait};
        if (*allowed == 0) {
            answer(client, raise);
            continue;
        }
        while (clients.size() >= *allowed) {
            answer(clients.front(), raise);
            clients.pop_front();
        }
        clients.push_back(client);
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

void serve_raise_requests(int listen_fd, const std::atomic<bool>& stop, const std::function<void()>& raise,
                          const RaiseListenerBounds& bounds) {
    std::deque<Client> clients;  // in the order they came, so also by deadline
    std::vector<pollfd> watched;
    // Set when a client waits that no descriptor is left for: the listening
    // socket stays readable, so watching it would wake the loop at once, again
    // and again. It is watched again once a held client has gone, or after a
    // stop check's wait when none is held (the descriptors are then held
    // elsewhere in this copy).
    bool out_of_descriptors = false;
    while (!stop.load()) {
        watched.assign(1, pollfd{out_of_descriptors ? -1 : listen_fd, POLLIN, 0});
        for (const Client& client : clients) watched.push_back(pollfd{client.fd, POLLIN, 0});
        if (poll(watched.data(), watched.size(), poll_timeout_ms(clients)) < 0) continue;
        // Those that spoke (or hung up) are answered, those whose time is up let go.
        const Clock::time_point now = Clock::now();
        const size_t held = clients.size();
        std::deque<Client> waiting;
        for (size_t i = 0; i < clients.size(); ++i) {
            if (watched[i + 1].revents != 0) answer(clients[i], raise);
            else if (now >= clients[i].deadline) close(clients[i].fd);
            else waiting.push_back(clients[i]);
        }
        clients.swap(waiting);
        if (out_of_descriptors) {
            out_of_descriptors = clients.size() == held && held != 0;
            continue;  // the listening socket was not watched: it is looked at in the next round
        }
        if ((watched[0].revents & POLLIN) != 0) out_of_descriptors = !take_new_clients(listen_fd, clients, raise, bounds);
    }
    for (const Client& client : clients) close(client.fd);
}

}  // namespace sdl
