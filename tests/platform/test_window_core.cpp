// The window core both backends run on: messages between threads, the quit
// hand-shake, and timers that any thread may set and kill.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "common/window_core.h"
#include "plat_thread.h"
#include "testing/plat_headless.h"

namespace {

std::vector<u32>* g_seen = nullptr;  // messages the procedure received, in order

PlatResult recording_proc(u32 message, PlatWParam wparam, PlatLParam) {
    if (g_seen != nullptr) g_seen->push_back(message);
    if (message == PLAT_WM_USER) return static_cast<PlatResult>(wparam * 2);
    if (message == PLAT_WM_CLOSE) core::post_quit(static_cast<int>(wparam));
    return 0;
}

TEST(WindowCore, SentMessagesAreAnsweredPostedOnesKeepTheirOrderAndTheLoopEndsWithItsCode) {
    std::vector<u32> seen;
    g_seen = &seen;
    core::set_proc(recording_proc);
    int exit_code = -1;
    std::atomic<bool> running{false};
    std::thread window([&] {
        core::begin_loop();
        running = true;
        while (!core::quit_posted())
            if (!core::serve_queue(false)) core::wait_for_work(plat_wait_forever);
        exit_code = core::end_loop();
    });
    while (!running.load()) std::this_thread::yield();
    core::post(PLAT_WM_USER + 1, 0, 0);
    core::post(PLAT_WM_USER + 2, 0, 0);
    EXPECT_EQ(core::send(PLAT_WM_USER, 21, 0), 42);  // served after the two posted before it
    EXPECT_EQ(core::run_on_window_thread([] { return PlatResult{core::is_window_thread() ? 5 : 6}; }), 5);
    u64 close = core::post(PLAT_WM_CLOSE, 3, 0);
    core::wait_served(close);
    window.join();
    EXPECT_EQ(exit_code, 3);
    EXPECT_EQ(seen, (std::vector<u32>{PLAT_WM_USER + 1, PLAT_WM_USER + 2, PLAT_WM_USER, PLAT_WM_CLOSE}));
    // With the loop gone, a backend's own event is not queued (nobody would serve it).
    EXPECT_EQ(core::post(PLAT_WM_USER + 3, 0, 0, true), 0u);
    core::reset_loop();
    g_seen = nullptr;
    core::set_proc(nullptr);
}

std::vector<u32> g_ticks;
void tick_proc(u32 id) { g_ticks.push_back(id); }

PlatResult timer_message_proc(u32 message, PlatWParam wparam, PlatLParam) {
    if (message == PLAT_WM_TIMER) g_ticks.push_back(static_cast<u32>(wparam) + 1000);
    return 0;
}

// Takes and fires every tick due at now.
void run_due(u32 now) {
    core::TimerTick tick;
    while (core::take_due_timer(now, tick)) core::fire(tick);
}

TEST(WindowCore, TimersTickOnTheirPeriodOnceWhenLateAndNeverAfterAKill) {
    core::kill_all_timers();
    core::set_window_thread();
    core::set_proc(timer_message_proc);
    g_ticks.clear();
    headless_set_time(1000);
    core::set_timer(7, 10, tick_proc);   // calls its procedure
    core::set_timer(8, 25, nullptr);     // delivers WM_TIMER
    EXPECT_EQ(core::ms_until_next_timer(1000, 100), 10u);
    struct Step {
        u32 now;
        std::vector<u32> ticks;
    };
    const Step steps[] = {
        {1009, {}},
        {1010, {7}},
        {1025, {7, 1008}},           // earliest first
        {1064, {7, 1008}},           // 7 was late by three periods: one tick, then 8 (due at 1050)
        {1064, {}},                  // nothing twice
        {1070, {7}},                 // the phase is kept: 1070, not 1074
    };
    for (const Step& step : steps) {
        g_ticks.clear();
        run_due(step.now);
        EXPECT_EQ(g_ticks, step.ticks) << "at " << step.now;
    }
    // A tick taken before a kill or a restart is dropped when it comes to run.
    core::TimerTick stale;
    ASSERT_TRUE(core::take_due_timer(1080, stale));
    core::kill_timer(stale.id);
    g_ticks.clear();
    core::fire(stale);
    ASSERT_TRUE(core::take_due_timer(1100, stale));
    core::set_timer(stale.id, 10, tick_proc);
    core::fire(stale);
    EXPECT_TRUE(g_ticks.empty());
    core::kill_all_timers();
    EXPECT_EQ(core::ms_until_next_timer(1100, 100), 100u);
    core::set_proc(nullptr);
}

std::atomic<bool> g_killed{false};
std::atomic<int> g_after_kill{0};
std::atomic<int> g_calls{0};
void watched_proc(u32) {
    g_calls.fetch_add(1);
    std::this_thread::yield();  // widen the window in which a kill may land
    if (g_killed.load()) g_after_kill.fetch_add(1);
}

// The window thread ticks as fast as it can while another thread sets and
// kills the timer: once kill returns, the procedure never runs again.
TEST(WindowCore, AKillFromAnotherThreadWaitsForARunningTick) {
    core::kill_all_timers();
    headless_set_time(0);
    std::atomic<bool> stop{false};
    std::thread window([&] {
        core::set_window_thread();
        u32 now = 0;
        while (!stop.load()) run_due(++now);
    });
    for (int round = 0; round < 2000; ++round) {
        g_killed = false;
        core::set_timer(1, 1, watched_proc);
        int before = g_calls.load();
        while (g_calls.load() == before && round % 4 != 0) std::this_thread::yield();  // mostly mid-tick kills
        core::kill_timer(1);
        g_killed = true;
        std::this_thread::yield();
    }
    stop = true;
    window.join();
    core::set_window_thread();
    EXPECT_EQ(g_after_kill.load(), 0);
    EXPECT_GT(g_calls.load(), 1000);
}

}  // namespace
