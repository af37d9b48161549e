#include "sdl_raise_once.h"

#include <memory>
#include <utility>

namespace sdl {

namespace {

// Shared by the copies of the queued job: the last one to go takes the mark
// off when the raise never began.
struct QueuedMark {
    PendingRaise* pending;
    bool began = false;
    QueuedMark(const QueuedMark&) = delete;
    QueuedMark& operator=(const QueuedMark&) = delete;
    explicit QueuedMark(PendingRaise* p) : pending(p) {}
    ~QueuedMark() {
        if (!began) pending->queued = false;
    }
};

}  // namespace

void post_raise_once(PendingRaise& pending, const JobPoster& post, std::function<void()> raise) {
    if (pending.queued.exchange(true)) return;
    auto mark = std::make_shared<QueuedMark>(&pending);
    post([mark, raise = std::move(raise)] {
        mark->began = true;
        mark->pending->queued = false;
        raise();
    });
}

}  // namespace sdl
