// The listener on the single-instance socket: the running copy hears there a
// second start asking it to come to the front.
#pragma once

#include <atomic>
#include <functional>

namespace sdl {

// Serves the clients of the listening socket listen_fd (one that does not
// block) until stop is set, looking at stop at least every tenth of a second.
// A client of the user's own that sends 'r' has raise called; a client of
// another user is closed unheard. Clients are heard all at once, each given a
// second to speak, and only a few are held: a new one lets the oldest go, so
// no number of silent clients holds up a second start or a quit.
void serve_raise_requests(int listen_fd, const std::atomic<bool>& stop, const std::function<void()>& raise);

}  // namespace sdl
