// The real window's raise requests: however many come, at most one raise
// waits for the window thread, and none that comes is left without a raise
// after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "sdl/sdl_raise_once.h"

namespace {

// The window thread's queue as the raises see it.
struct JobQueue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> jobs;
    size_t longest = 0;  // the most jobs queued at once

    sdl::JobPoster poster() {
        return [this](std::function<void()> job) {
            std::lock_guard<std::mutex> hold(mutex);
            jobs.push_back(std::move(job));
            longest = std::max(longest, jobs.size());
            changed.notify_all();
        };
    }
    // Runs the oldest job, if any; whether one ran.
    bool run_one() {
        std::function<void()> job;
        {
            std::lock_guard<std::mutex> hold(mutex);
            if (jobs.empty()) return false;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        job();
        return true;
    }
    size_t size() {
        std::lock_guard<std::mutex> hold(mutex);
        return jobs.size();
    }
};

TEST(SdlRaiseOnce, ManyRequestsBeforeTheRaiseRunsQueueOneRaise) {
    sdl::PendingRaise pending;
    JobQueue queue;
    int raises = 0;
    for (int i = 0; i < 1000; ++i) sdl::post_raise_once(pending, queue.poster(), [&] { ++raises; });
    EXPECT_EQ(queue.size(), 1u);
    while (queue.run_one()) {
    }
    EXPECT_EQ(raises, 1);
    // Once it ran, the next request is a raise of its own.
    sdl::post_raise_once(pending, queue.poster(), [&] { ++raises; });
    EXPECT_EQ(queue.size(), 1u);
    while (queue.run_one()) {
    }
    EXPECT_EQ(raises, 2);
}

// A request made while the raise runs (the window may have been lowered
// again after the raise looked at it) gets a raise after it.
TEST(SdlRaiseOnce, ARequestWhileTheRaiseRunsQueuesTheNext) {
    sdl::PendingRaise pending;
    JobQueue queue;
    int raises = 0;
    std::function<void()> raise = [&] {
        if (++raises == 1) sdl::post_raise_once(pending, queue.poster(), raise);
    };
    sdl::post_raise_once(pending, queue.poster(), raise);
    while (queue.run_one()) {
    }
    EXPECT_EQ(raises, 2);
}

// A raise dropped unrun (the loop ended with it queued) does not keep a
// later loop from hearing the next request.
TEST(SdlRaiseOnce, ARaiseDroppedUnrunLetsTheNextRequestQueue) {
    sdl::PendingRaise pending;
    JobQueue queue;
    int raises = 0;
    sdl::post_raise_once(pending, queue.poster(), [&] { ++raises; });
    queue.jobs.clear();
    sdl::post_raise_once(pending, queue.poster(), [&] { ++raises; });
    EXPECT_EQ(queue.size(), 1u);
    while (queue.run_one()) {
    }
    EXPECT_EQ(raises, 1);
}

// Requests from several threads while the window thread runs the raises: the
// queue never holds more than one, and a raise begins after the last request.
TEST(SdlRaiseOnce, AFloodFromManyThreadsKeepsOneRaiseWaitingAndEndsWithARaise) {
    constexpr int kThreads = 4;
    constexpr int kRequestsEach = 20000;
    sdl::PendingRaise pending;
    JobQueue queue;
    std::atomic<int> requests{0};
    std::atomic<int> last_raise_saw{-1};  // the requests made when the latest raise began
    std::atomic<bool> flood_over{false};
    const auto raise = [&] { last_raise_saw = requests.load(); };
    std::thread window([&] {
        for (;;) {
            if (queue.run_one()) continue;
            if (flood_over && queue.size() == 0 && !pending.queued) return;
            std::unique_lock<std::mutex> hold(queue.mutex);
            queue.changed.wait_for(hold, std::chrono::milliseconds(1), [&] { return !queue.jobs.empty(); });
        }
    });
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([&] {
            for (int i = 0; i < kRequestsEach; ++i) {
                ++requests;
                sdl::post_raise_once(pending, queue.poster(), raise);
            }
        });
    for (std::thread& sender : senders) sender.join();
    flood_over = true;
    window.join();
    EXPECT_EQ(queue.longest, 1u) << "raises queued at once";
    EXPECT_EQ(last_raise_saw.load(), kThreads * kRequestsEach) << "the last requests were left without a raise";
}

}  // namespace
