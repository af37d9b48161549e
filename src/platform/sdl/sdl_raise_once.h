// At most one raise of the window waits for the window thread at a time. A
// second start asks for one through the socket, and anyone who can reach the
// socket can ask thousands of times a second: each request queued as a job of
// its own would grow the window thread's queue without end, hold up the
// player's input and a quit behind it, and keep the queue's memory after.
#pragma once

#include <atomic>
#include <functional>

namespace sdl {

// Whether a raise is queued and has not begun to run.
struct PendingRaise {
    std::atomic<bool> queued{false};
};

using JobPoster = std::function<void(std::function<void()>)>;

// Has post queue raise unless a raise queued before has not begun to run yet
// (that one does what this request asks). The mark is taken off as the raise
// begins, so a request made while it runs queues the next one, and when the
// job is dropped without running (the loop ended first), so that a later loop
// hears the next request.
void post_raise_once(PendingRaise& pending, const JobPoster& post, std::function<void()> raise);

}  // namespace sdl
