// The window core shared by both backends (not part of the platform
// interface): the window procedure, the message queue with posted and sent
// messages, the loop's quit hand-shake and the window timers. A backend adds
// what is its own: where events come from, how the loop sleeps, the clock.
//
// Everything here lives for the whole process: other threads may still post,
// send or kill timers while the program ends, so nothing is destroyed at exit.
#pragma once

#include <functional>
#include <vector>

#include "plat_window.h"

namespace core {

// --- hooks each backend defines ---
// Wakes the backend's loop from another thread (a message or timer arrived).
void backend_wake_loop();
// Lets the window system's own events flow while the window thread waits.
void backend_pump_events();

// --- the window procedure ---
void set_proc(PlatWindowProc proc);
void set_window_thread();  // the calling thread runs the loop
bool is_window_thread();
// Calls the window procedure (0 without one).
PlatResult call_proc(u32 message, PlatWParam wparam, PlatLParam lparam);

// --- the queue ---
// Queues a posted message (returns at once); its sequence number. With
// unless_loop_ended nothing is queued (0) once a quit was posted or the loop
// has ended: a backend's own events wait for a loop that is still to come,
// never for one that is gone.
u64 post(u32 message, PlatWParam wparam, PlatLParam lparam, bool unless_loop_ended = false);
// Queues a job the window thread runs as it would a posted message.
u64 post_job(std::function<void()> job, bool unless_loop_ended = false);
// Delivers a message and waits for the procedure's answer; on the window
// thread the procedure runs directly. 0 when the loop ended first.
PlatResult send(u32 message, PlatWParam wparam, PlatLParam lparam);
// Runs job on the window thread and waits for its result (directly there).
PlatResult run_on_window_thread(const std::function<PlatResult()>& job);
// Serves every queued message (sent ones only with sent_only); true if any.
bool serve_queue(bool sent_only);
// Waits up to timeout_ms (plat_wait_forever: no limit) for a queued message,
// a quit or a wake; true when something may be served.
bool wait_for_work(u32 timeout_ms);
// Wakes wait_for_work and the backend's loop without a message.
void wake();
// Waits until the message with this sequence number was served, the loop
// ended, or the window thread began waiting for a thread to end.
void wait_served(u64 seq);

// --- the loop and the quit hand-shake ---
void begin_loop();       // the loop runs; posted messages are taken
bool quit_posted();
void post_quit(int exit_code);
int end_loop();          // drops what is queued, answers senders with 0, returns the code
bool loop_running();
// Posted messages that no loop will serve (a failed start-up) are dropped.
void drop_posted();
// A new run: a loop may come again.
void reset_loop();
// On the window thread: waits for thread to finish while serving sent
// messages (their senders are blocked) and the window system's events.
void wait_thread_serving(PlatThread* thread);
bool waiting_for_thread();

// --- timers ---
// Setting an existing id restarts it with the new period and procedure.
// Any thread may set or kill; ticks run on the window thread. Once kill
// returns the timer is never called again (a tick already running on the
// window thread is waited for, unless kill runs on that thread).
void set_timer(u32 id, u32 period_ms, PlatTimerProc proc);
void kill_timer(u32 id);
void kill_all_timers();
// The ids of the timers set now, in the order they were first set.
std::vector<u32> timer_ids();
// A tick taken from the table, run later by fire (which skips it when the
// timer was killed or restarted meanwhile).
struct TimerTick {
    u32 id = 0;
    u64 generation = 0;
};
// Takes the earliest timer due at now and moves it a period on (a late timer
// ticks once, keeping its phase); false when none is due.
bool take_due_timer(u32 now, TimerTick& tick);
void fire(const TimerTick& tick);
// Milliseconds from now until the next timer is due (limit when none sooner).
u32 ms_until_next_timer(u32 now, u32 limit);

}  // namespace core
