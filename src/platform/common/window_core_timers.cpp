// Window timers: a table any thread may change, ticks run on the window
// thread, and a kill that no later tick outlives.
#include <condition_variable>
#include <mutex>
#include <vector>

#include "plat_thread.h"
#include "common/window_core.h"

namespace core {
namespace {

struct Timer {
    u32 id = 0;
    u32 period = 0;
    u32 due = 0;
    PlatTimerProc proc = nullptr;
    u64 generation = 0;  // tells a restarted timer from the one a tick was taken from
};

struct Timers {
    std::mutex mutex;  // guards everything in this record
    std::condition_variable tick_ended;
    std::vector<Timer> list;
    u64 next_generation = 1;
    bool running = false;  // a tick is running on the window thread
    u32 running_id = 0;
};

// Allocated once and left to the process end: threads may still kill timers then.
Timers& timers() {
    static Timers& t = *new Timers;
    return t;
}

Timer* find(Timers& t, u32 id) {
    for (Timer& timer : t.list)
        if (timer.id == id) return &timer;
    return nullptr;
}

}  // namespace

void set_timer(u32 id, u32 period_ms, PlatTimerProc proc) {
    Timers& t = timers();
    {
        std::lock_guard<std::mutex> hold(t.mutex);
        u32 period = period_ms == 0 ? 1 : period_ms;
        Timer timer{id, period, plat_time_ms() + period, proc, t.next_generation++};
        if (Timer* old = find(t, id)) *old = timer;
        else t.list.push_back(timer);
    }
    wake();  // the loop may sleep longer than the new period
}

void kill_timer(u32 id) {
    Timers& t = timers();
    std::unique_lock<std::mutex> hold(t.mutex);
    std::erase_if(t.list, [id](const Timer& timer) { return timer.id == id; });
    // A tick of this timer running on the window thread ends before kill
    // returns; on the window thread itself (a procedure killing timers) it is
    // the caller's own tick or none.
    if (!is_window_thread()) t.tick_ended.wait(hold, [&t, id] { return !t.running || t.running_id != id; });
}

void kill_all_timers() {
    Timers& t = timers();
    std::unique_lock<std::mutex> hold(t.mutex);
    t.list.clear();
    if (!is_window_thread()) t.tick_ended.wait(hold, [&t] { return !t.running; });
}

std::vector<u32> timer_ids() {
    Timers& t = timers();
    std::lock_guard<std::mutex> hold(t.mutex);
    std::vector<u32> ids;
    for (const Timer& timer : t.list) ids.push_back(timer.id);
    return ids;
}

bool take_due_timer(u32 now, TimerTick& tick) {
    Timers& t = timers();
    std::lock_guard<std::mutex> hold(t.mutex);
    Timer* next = nullptr;
    for (Timer& timer : t.list)
        if (plat_time_reached(now, timer.due) && (next == nullptr || static_cast<s32>(timer.due - next->due) < 0))
            next = &timer;
    if (next == nullptr) return false;
    tick = TimerTick{next->id, next->generation};
    next->due += next->period;
    // A late timer ticks once: the missed periods are skipped, the phase kept.
    if (plat_time_reached(now, next->due)) next->due += ((now - next->due) / next->period + 1) * next->period;
    return true;
}

void fire(const TimerTick& tick) {
    Timers& t = timers();
    PlatTimerProc proc = nullptr;
    {
        std::lock_guard<std::mutex> hold(t.mutex);
        Timer* timer = find(t, tick.id);
        if (timer == nullptr || timer->generation != tick.generation) return;  // killed or restarted meanwhile
        proc = timer->proc;
        t.running = true;
        t.running_id = tick.id;
    }
    if (proc != nullptr) proc(tick.id);
    else call_proc(PLAT_WM_TIMER, tick.id, 0);
    {
        std::lock_guard<std::mutex> hold(t.mutex);
        t.running = false;
    }
    t.tick_ended.notify_all();
}

u32 ms_until_next_timer(u32 now, u32 limit) {
    Timers& t = timers();
    std::lock_guard<std::mutex> hold(t.mutex);
    u32 wait = limit;
    for (const Timer& timer : t.list) {
        s32 left = static_cast<s32>(timer.due - now);
        if (left < 0) left = 0;
        if (static_cast<u32>(left) < wait) wait = static_cast<u32>(left);
    }
    return wait;
}

}  // namespace core
