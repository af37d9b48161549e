// Threads, re-entrant locks, events, local time and the game's random numbers over std::.
#include "plat_thread.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

#include "testing/plat_thread_testing.h"

namespace {
// Bodies started and not yet returned, for the tests' check that a test
// leaves no thread of the program running.
std::atomic<int> g_bodies_running{0};
}  // namespace

// A finished flag stored with release and read with acquire, so a caller that sees it set also
// sees the body's writes.
struct PlatThread {
    std::thread thread;
    std::atomic<bool> finished{false};
};

PlatThread* plat_thread_start(std::function<void()> body) {
    // Freed only by plat_thread_join, which must run once per started thread.
    auto* t = new PlatThread;
    // Counted before the thread exists, so plat_threads_running never misses a body that has been
    // started but not yet scheduled.
    g_bodies_running.fetch_add(1);
    t->thread = std::thread([t, body = std::move(body)] {
        body();
        t->finished.store(true, std::memory_order_release);
        g_bodies_running.fetch_sub(1);
    });
    return t;
}

int plat_threads_running() { return g_bodies_running.load(); }

bool plat_thread_finished(PlatThread* thread) {
    // Null counts as finished, matching plat_thread_join's handling of null.
    return thread == nullptr || thread->finished.load(std::memory_order_acquire);
}

void plat_thread_join(PlatThread* thread) {
    if (thread == nullptr) return;
    // Joined before delete: destroying a joinable std::thread calls std::terminate.
    if (thread->thread.joinable()) thread->thread.join();
    delete thread;
}

struct PlatLock {
    // Recursive, so the owning thread may enter again; it must leave as often as it entered.
    std::recursive_mutex mutex;
};

PlatLock* plat_lock_create() { return new PlatLock; }
void plat_lock_destroy(PlatLock* lock) { delete lock; }
void plat_lock_enter(PlatLock* lock) { lock->mutex.lock(); }
void plat_lock_leave(PlatLock* lock) { lock->mutex.unlock(); }
bool plat_lock_try_enter(PlatLock* lock) { return lock->mutex.try_lock(); }

struct PlatEvent {
    std::mutex mutex;
    std::condition_variable changed;
    bool manual_reset = false;
    bool set = false;
};

PlatEvent* plat_event_create(bool manual_reset, bool initially_set) {
    auto* e = new PlatEvent;
    e->manual_reset = manual_reset;
    e->set = initially_set;
    return e;
}

void plat_event_destroy(PlatEvent* event) { delete event; }

void plat_event_set(PlatEvent* event) {
    {
        std::lock_guard<std::mutex> hold(event->mutex);
        event->set = true;
    }
    // Notified after the lock is released, so woken waiters do not block straight away on the
    // mutex.
    event->changed.notify_all();
}

void plat_event_reset(PlatEvent* event) {
    std::lock_guard<std::mutex> hold(event->mutex);
    event->set = false;
}

bool plat_event_wait(PlatEvent* event, u32 timeout_ms) {
    std::unique_lock<std::mutex> hold(event->mutex);
    auto is_set = [event] { return event->set; };
    bool signalled;
    if (timeout_ms == 0) {
        signalled = event->set;  // a poll: a timed wait would still cost a trip through the scheduler
    } else if (timeout_ms == plat_wait_forever) {
        event->changed.wait(hold, is_set);
        signalled = true;
    } else {
        signalled = event->changed.wait_for(hold, std::chrono::milliseconds(timeout_ms), is_set);
    }
    // An auto-reset event is consumed by the wait that sees it; notify_all wakes every waiter, but
    // only the first to take the mutex finds it set and the rest wait again.
    if (signalled && !event->manual_reset) event->set = false;
    return signalled;
}

namespace {
std::mutex g_time_mutex;
bool g_time_fixed = false;
PlatLocalTime g_fixed_time{};
bool g_time_from_clock = false;
std::time_t g_clock_start = 0;  // seconds, read as UTC so no daylight saving shifts it
}  // namespace

void plat_set_fixed_local_time(const PlatLocalTime* time) {
    std::lock_guard<std::mutex> hold(g_time_mutex);
    // Passing null ends the fixed time; the clock mode, if set, takes over again.
    g_time_fixed = time != nullptr;
    if (time != nullptr) g_fixed_time = *time;
}

namespace {
// The seconds since 1970 of a date and time read as UTC.
std::time_t utc_seconds(const PlatLocalTime& time) {
    std::tm parts{};
    parts.tm_year = time.year - 1900;
    parts.tm_mon = time.month - 1;
    parts.tm_mday = time.day;
    parts.tm_hour = time.hour;
    parts.tm_min = time.minute;
    parts.tm_sec = time.second;
    // timegm reads the fields as UTC, so neither the time zone nor daylight saving changes the
    // result.
    return timegm(&parts);
}
}  // namespace

void plat_set_clock_local_time(const PlatLocalTime& start) {
    // Converted before taking the lock, keeping the critical section short.
    const std::time_t seconds = utc_seconds(start);
    std::lock_guard<std::mutex> hold(g_time_mutex);
    g_clock_start = seconds;
    g_time_from_clock = true;
}

PlatLocalTime plat_local_time() {
    bool from_clock = false;
    std::time_t start = 0;
    {
        std::lock_guard<std::mutex> hold(g_time_mutex);
        // A fixed time wins over the clock mode, which wins over the real local time.
        if (g_time_fixed) return g_fixed_time;
        from_clock = g_time_from_clock;
        start = g_clock_start;
    }
    std::tm parts{};
    if (from_clock) {
        // The start plus whole elapsed seconds: a start of 12:00:00 with plat_time_ms at 90500
        // gives 12:01:30.
        const std::time_t now = start + static_cast<std::time_t>(plat_time_ms() / 1000);
        gmtime_r(&now, &parts);
    } else {
        const std::time_t now = std::time(nullptr);
        localtime_r(&now, &parts);
    }
    return PlatLocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                         parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

s64 plat_clock_seconds() {
    std::time_t start = 0;
    {
        std::lock_guard<std::mutex> hold(g_time_mutex);
        // The same order as plat_local_time, so both report the same moment.
        if (g_time_fixed) return utc_seconds(g_fixed_time);
        if (!g_time_from_clock) return std::time(nullptr);
        start = g_clock_start;
    }
    return start + static_cast<std::time_t>(plat_time_ms() / 1000);
}

namespace {
// Linear congruential generator with the classic 15-bit output; one state per thread.
constexpr u32 kFirstRandomState = 1;
// Each thread has its own sequence, starting from 1 until seeded.
thread_local u32 t_random_state = kFirstRandomState;
}  // namespace

void plat_random_seed(u32 seed) { t_random_state = seed; }

// Only the calling thread's random state is reset; other threads keep theirs.
void plat_reset_thread_state() {
    {
        std::lock_guard<std::mutex> hold(g_time_mutex);
        g_time_fixed = false;
        g_fixed_time = PlatLocalTime{};
        g_time_from_clock = false;
        g_clock_start = 0;
    }
    t_random_state = kFirstRandomState;
}

int plat_random15() {
    // Unsigned arithmetic wraps modulo 2^32; from state 1 the new state is 2745024, whose bits 16
    // to 30 give 41.
    t_random_state = t_random_state * 214013u + 2531011u;
    return static_cast<int>((t_random_state >> 16) & 0x7FFF);
}
