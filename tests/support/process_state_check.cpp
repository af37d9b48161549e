// After every test, the state that lives for the whole process is checked and
// put back, so that the whole suite runs in one process as well as one test
// per process: a test that leaves a thread of the program running, the
// window's Close item greyed, a window timer set or an end signal taken fails,
// naming what it left. Before every test, the backend's state and every
// subsystem's state are put back, so that each test starts as a fresh process
// would; a variable the tables name as put back that then holds other bytes
// than it held before the first test fails the test, named.
// A watchdog bounds every test: a run past its frame limit with Close greyed
// (the limit can then never end it) fails after a while with a message, and a
// test that still does not end stops the process with its name printed.
//
// A listener of its own (registered before main), composable with the others.
#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app_main.h"
#include "app/app_run_state.h"
#include "plat_thread.h"
#include "support/fresh_state_values.h"
#include "plat_window.h"
#include "testing/plat_headless.h"
#include "testing/plat_headless_leftovers.h"
#include "testing/plat_thread_testing.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long the threads a test started may take to end after it.
constexpr auto kThreadsEndWithin = std::chrono::seconds(10);
// How long a run may go on past its frame limit with Close greyed (a closing
// slideshow under the virtual clock takes well under a second).
constexpr auto kStuckPastLimitFor = std::chrono::seconds(30);
// Longer than any test takes (ctest's own limit is 300 s); VT_TEST_SECONDS sets another.
constexpr int kDefaultTestSeconds = 280;

int test_seconds() {
    const char* text = std::getenv("VT_TEST_SECONDS");
    int seconds = text != nullptr ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : kDefaultTestSeconds;
}

std::string timer_list(const std::vector<u32>& ids) {
    std::string list;
    for (u32 id : ids) list += (list.empty() ? "" : ", ") + std::to_string(id);
    return list;
}

// What the headless backend shows now, for the watchdog's messages.
std::string run_state() {
    std::ostringstream out;
    out << "frame " << headless_frame_count() << " of limit " << headless_frame_limit() << ", Close "
        << (plat_window_close_enabled() ? "enabled" : "greyed") << ", timers [" << timer_list(headless_window_timers())
        << "], " << plat_threads_running() << " program thread(s) running";
    return out.str();
}

bool wait_for_threads(int at_most, Clock::duration within) {
    const Clock::time_point until = Clock::now() + within;
    while (plat_threads_running() > at_most) {
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Watches the test that runs now from a thread of its own.
class Watchdog {
public:
    void arm(const std::string& test) {
        std::unique_lock<std::mutex> hold(mutex_);
        if (!started_watching_) {
            started_watching_ = true;
            std::thread([this] { watch(); }).detach();
            // The test goes on only once the thread runs: a thread being started
            // holds the sanitizer runtime's locks, and a test that forks then
            // would leave its child waiting on them for ever.
            watching_started_.wait(hold, [this] { return watching_; });
            // A test that forks never does so inside a look of the watchdog,
            // which takes the backend's locks: a child would find them held.
            static Watchdog* forking = this;
            pthread_atfork([] { forking->mutex_.lock(); }, [] { forking->mutex_.unlock(); },
                           [] { forking->mutex_.unlock(); });
        }
        test_ = test;
        started_ = Clock::now();
        armed_ = true;
        stuck_since_.reset();
        stuck_message_.clear();
    }
    // The message of a run found stuck past its limit (empty when none).
    std::string disarm() {
        std::lock_guard<std::mutex> hold(mutex_);
        armed_ = false;
        return stuck_message_;
    }

private:
    void watch() {
        const auto deadline = std::chrono::seconds(test_seconds());
        std::unique_lock<std::mutex> hold(mutex_);
        watching_ = true;
        watching_started_.notify_all();
        for (;;) {
            changed_.wait_for(hold, std::chrono::milliseconds(100));
            if (!armed_) continue;
            look_for_a_stuck_run();
            if (Clock::now() - started_ > deadline) {
                std::fprintf(stderr, "\n[  WATCHDOG ] %s did not end within %d s: the process is stopped\n",
                             test_.c_str(), test_seconds());
                std::fflush(stderr);
                std::fprintf(stderr, "[  WATCHDOG ] %s\n", run_state().c_str());
                std::fflush(stderr);
                std::fflush(stdout);
                std::_Exit(1);
            }
        }
    }

    // Past its frame limit with Close greyed, a run never ends: Close is given
    // back so that the limit ends it, and the test fails with what was seen.
    void look_for_a_stuck_run() {
        const u32 limit = headless_frame_limit();
        const bool stuck = limit != 0 && headless_frame_count() > limit && !plat_window_close_enabled();
        if (!stuck) {
            stuck_since_.reset();
            return;
        }
        if (!stuck_since_) stuck_since_ = Clock::now();
        if (Clock::now() - *stuck_since_ < kStuckPastLimitFor || !stuck_message_.empty()) return;
        stuck_message_ = "the run went past its frame limit with the window's Close item greyed, so the limit "
                         "could not end it (" + run_state() + "); Close was enabled to end it";
        plat_window_enable_close(true);
    }

    std::mutex mutex_;  // guards everything below
    std::condition_variable changed_;  // only waited on with a timeout: a look every 100 ms
    std::condition_variable watching_started_;
    bool started_watching_ = false;  // its thread runs to the process end
    bool watching_ = false;          // its thread has begun to watch
    std::string test_;
    Clock::time_point started_;
    bool armed_ = false;
    std::optional<Clock::time_point> stuck_since_;
    std::string stuck_message_;
};

class ProcessStateCheck : public testing::EmptyTestEventListener {
public:
    // Before the environments and the first suite's own set-up: a suite that
    // builds something once for its tests (the glyph cache's font) would
    // otherwise give its values as a fresh process's.
    void OnTestProgramStart(const testing::UnitTest&) override { take_fresh_values(); }

    void OnTestStart(const testing::TestInfo& test) override {
        // Every test starts from a first start's state, whatever ran before it:
        // the backend as a new process finds it (no timers, no queued messages,
        // no frame limit, the window timers as the service) and every
        // subsystem's state as a fresh process holds it.
        // (Not under a thread an earlier test left running: that test has failed.)
        if (plat_threads_running() == 0) {
            if (!fresh_.taken()) take_fresh_values();  // could not be kept at the start
            headless_configure(HeadlessConfig{});
            app_reset_all_run_state();
            for (const std::string& variable : fresh_.not_fresh())
                ADD_FAILURE() << variable << ": this test starts from what an earlier one left in it";
        }
        threads_at_start_ = plat_threads_running();
        watchdog().arm(std::string(test.test_suite_name()) + "." + test.name());
    }

    void OnTestEnd(const testing::TestInfo&) override {
        if (std::string stuck = watchdog().disarm(); !stuck.empty()) ADD_FAILURE() << stuck;
        if (!threads_end()) return;  // nothing can be put back under a running thread
        if (!plat_window_close_enabled()) {
            ADD_FAILURE() << "the test left the window's Close item greyed (a later run's quit would be refused)";
            plat_window_enable_close(true);
        }
        if (std::vector<u32> timers = headless_window_timers(); !timers.empty())
            ADD_FAILURE() << "the test left window timer(s) " << timer_list(timers) << " set";
        if (plat_end_requested()) ADD_FAILURE() << "the test took an end signal: every later start-up would end";
    }

private:
    // Before anything of the tests runs: the values are a fresh process's.
    void take_fresh_values() {
        std::string error;
        fresh_.take(error);
        if (!error.empty()) ADD_FAILURE() << "the fresh values of the program's state could not be kept: " << error;
    }

    // The program's threads the test started end within a bound; a game
    // thread still running is asked to end as a confirmed quit ends it.
    bool threads_end() {
        if (wait_for_threads(threads_at_start_, kThreadsEndWithin)) return true;
        const int left = plat_threads_running() - threads_at_start_;
        g_quit_requested = 1;  // a game thread ends at its next frame step
        const bool ended = wait_for_threads(threads_at_start_, kThreadsEndWithin);
        g_quit_requested = 0;
        ADD_FAILURE() << "the test left " << left << " thread(s) of the program running (a game thread, the "
                      << "sound worker or the glyph cache's)"
                      << (ended ? "; a confirmed quit ended them" : "; they still run after a confirmed quit");
        return ended;
    }

    // Left to the process end with its thread, which outlives the listeners.
    static Watchdog& watchdog() {
        static Watchdog& w = *new Watchdog;
        return w;
    }
    int threads_at_start_ = 0;
    FreshStateValues fresh_;
};

[[maybe_unused]] const bool g_registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateCheck);
    return true;
}();

}  // namespace
