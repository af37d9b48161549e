// Threads, locks, events, sleeping and time.
//
// The millisecond clock is monotonic and wraps at 2^32; compare times with
// plat_time_reached, never with '<'. On the headless backend the clock is
// virtual: the clock thread's sleeps advance it, so tests run faster than real time.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "plat_types.h"

// --- threads ---
struct PlatThread;
PlatThread* plat_thread_start(std::function<void()> body);
void plat_thread_join(PlatThread* thread);  // waits for the end and frees the handle
bool plat_thread_finished(PlatThread* thread);  // true once the body has returned

// --- a re-entrant lock (one thread may take it several times) ---
struct PlatLock;
PlatLock* plat_lock_create();
void plat_lock_destroy(PlatLock* lock);
void plat_lock_enter(PlatLock* lock);
void plat_lock_leave(PlatLock* lock);
bool plat_lock_try_enter(PlatLock* lock);

// Holds a PlatLock for one scope.
class PlatLockGuard {
public:
    explicit PlatLockGuard(PlatLock* lock) : lock_(lock) { plat_lock_enter(lock_); }
    ~PlatLockGuard() { plat_lock_leave(lock_); }
    PlatLockGuard(const PlatLockGuard&) = delete;
    PlatLockGuard& operator=(const PlatLockGuard&) = delete;
private:
    PlatLock* lock_;
};

// --- events (manual- or auto-reset, like kernel events) ---
struct PlatEvent;
PlatEvent* plat_event_create(bool manual_reset, bool initially_set);
void plat_event_destroy(PlatEvent* event);
void plat_event_set(PlatEvent* event);
void plat_event_reset(PlatEvent* event);
// Waits up to timeout_ms (0 polls; plat_wait_forever blocks); true when the event was set.
// An auto-reset event is cleared by the wait that sees it.
constexpr u32 plat_wait_forever = 0xFFFFFFFFu;
bool plat_event_wait(PlatEvent* event, u32 timeout_ms);

// --- time ---
// Milliseconds since an arbitrary start; wraps at 2^32.
u32 plat_time_ms();
// True once now has reached or passed target (wrap-safe, for spans under 2^31 ms).
inline bool plat_time_reached(u32 now, u32 target) { return static_cast<s32>(now - target) >= 0; }
// Sleeps for ms milliseconds (0 yields). Headless: advances the virtual clock
// when called on the clock thread.
void plat_sleep_ms(u32 ms);
// Marks the calling thread as the one whose sleeps drive the headless virtual
// clock (the game thread). No effect on the real backend.
void plat_set_clock_thread();
// Called by the clock thread after a long stretch of work without a sleep (a
// script that loops without ever waiting). No effect on the real backend; the
// headless runner counts each such stretch as a frame step towards its frame
// limit, so a limited run ends also when the game never steps a frame.
void plat_clock_thread_busy();

struct PlatLocalTime {
    int year;    // e.g. 2005
    int month;   // 1-12
    int day;     // 1-31
    int hour;    // 0-23
    int minute;  // 0-59
    int second;  // 0-59
};
PlatLocalTime plat_local_time();
// Headless and tests: fixes the local time that plat_local_time reports.
void plat_set_fixed_local_time(const PlatLocalTime* time);  // nullptr: the real time again
// Headless runner: the local time starts at `start` and moves with plat_time_ms, so
// what a run stamps or seeds from the clock is the same on every run.
void plat_set_clock_local_time(const PlatLocalTime& start);
// Seconds since 1970-01-01 00:00 UTC: the same count in every time zone. A fixed
// local time and the runner's clock stand in a zone at UTC, so under them this
// is their time read as UTC.
s64 plat_clock_seconds();

// --- the game's own 15-bit random numbers (per thread, seedable) ---
void plat_random_seed(u32 seed);
int plat_random15();  // 0 to 32767
