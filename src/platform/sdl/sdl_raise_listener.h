// The listener on the single-instance socket: the running copy hears there a
// second start asking it to come to the front.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>

namespace sdl {

// What the listener allows its clients.
struct RaiseListenerBounds {
    // How long a client that has connected is given to send its request: a
    // second start sends it at once; one that sends nothing is let go.
    std::chrono::steady_clock::duration request_wait = std::chrono::seconds(1);
    // The most clients held at once; each one held is a descriptor of this copy.
    size_t most_held = 16;
    // Descriptors the clients never take, for the game's own files (the game
    // thread, the sound worker and the glyph cache may each have one open at
    // the same moment, to load, save or stream): of those free beyond them,
    // clients are held in at most half.
    size_t kept_for_the_game = 4;
};

// Serves the clients of the listening socket listen_fd (one that does not
// block) until stop is set, looking at stop at least every tenth of a second.
// A client of the user's own that sends 'r' has raise called; a client of
// another user is closed unheard. Clients are heard all at once, each given
// bounds.request_wait to speak, and at most bounds.most_held are held, fewer
// when this copy has few descriptors free (see RaiseListenerBounds): a new one
// lets the oldest go, so no number of silent clients holds up a second start
// or a quit, or keeps the game from its files. Where none may be held, a new
// client's request is read as it comes in. When no descriptor is left to take
// a client with, the listener waits for a held one to go before it takes the
// next.
void serve_raise_requests(int listen_fd, const std::atomic<bool>& stop, const std::function<void()>& raise,
                          const RaiseListenerBounds& bounds = {});

}  // namespace sdl
