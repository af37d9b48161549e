// The window procedure, the message queue and the loop's quit hand-shake,
// shared by both backends.
#include "common/window_core.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "plat_thread.h"

namespace core {
namespace {

// A posted message lives on the heap and the server deletes it; a sent one lives on the sender's
// stack, and the server only fills result and done.
struct Message {
    u32 message = 0;
    PlatWParam wparam = 0;
    PlatLParam lparam = 0;
    bool sent = false;  // a sender waits for the result
    bool done = false;
    PlatResult result = 0;
    // When set, dispatch runs the job and the window procedure is not called.
    std::function<PlatResult()> job;  // work for the window thread instead of a message
    // Given at enqueue, counting from 1, so 0 can mean not queued.
    u64 seq = 0;
};

struct Queue {
    std::mutex mutex;  // guards everything in this record
    std::condition_variable changed;
    std::deque<Message*> items;
    bool loop_running = false;
    bool loop_ended = false;  // until the next run
    bool quit = false;
    bool woken = false;  // a wake without a message (a timer was set)
    int exit_code = 0;
    // The last number given, the last served and the last dropped; wait_served compares a
    // message's number with the last two.
    u64 posted_seq = 0;
    u64 served_seq = 0;
    u64 dropped_seq = 0;  // every message up to here was dropped unserved
};

// Allocated once and left to the process end: threads may still use it then.
Queue& queue() {
    // Never deleted, so no destructor runs at exit while other threads may still lock it.
    static Queue& q = *new Queue;
    return q;
}

std::atomic<PlatWindowProc> g_proc{nullptr};
std::atomic<std::thread::id> g_window_thread{};
// While the window thread waits for a thread it serves only sent messages, so wait_served stops
// waiting for posted ones.
std::atomic<bool> g_waiting_for_thread{false};

PlatResult dispatch(Message& m) {
    if (m.job) return m.job();
    return call_proc(m.message, m.wparam, m.lparam);
}

// Queues m under the lock; false (m not taken) when unless_loop_ended and the loop does not run.
bool enqueue_locked(Queue& q, Message* m, bool unless_loop_ended) {
    if (unless_loop_ended && (q.quit || q.loop_ended)) return false;
    m->seq = ++q.posted_seq;
    q.items.push_back(m);
    q.changed.notify_all();
    return true;
}

u64 enqueue(Message* m, bool unless_loop_ended) {
    Queue& q = queue();
    u64 seq = 0;
    {
        std::lock_guard<std::mutex> hold(q.mutex);
        if (enqueue_locked(q, m, unless_loop_ended)) seq = m->seq;
    }
    // A refused message is deleted here, since the queue never took it.
    if (seq == 0) {
        delete m;
        return 0;
    }
    // The backend is woken outside the lock, which it does not need.
    backend_wake_loop();
    return seq;
}

// Sends m (on the sender's stack) and waits for the answer.
PlatResult send_and_wait(Message& m) {
    Queue& q = queue();
    m.sent = true;
    {
        std::lock_guard<std::mutex> hold(q.mutex);
        // Sent with false: a sent message is queued even after a quit.
        enqueue_locked(q, &m, false);
    }
    backend_wake_loop();
    std::unique_lock<std::mutex> hold(q.mutex);
    // serve_queue and end_loop set done under this mutex and notify this same variable.
    q.changed.wait(hold, [&m] { return m.done; });
    return m.result;
}

}  // namespace

void set_proc(PlatWindowProc proc) { g_proc = proc; }
void set_window_thread() { g_window_thread = std::this_thread::get_id(); }
bool is_window_thread() { return std::this_thread::get_id() == g_window_thread.load(); }

PlatResult call_proc(u32 message, PlatWParam wparam, PlatLParam lparam) {
    PlatWindowProc proc = g_proc.load();
    return proc != nullptr ? proc(message, wparam, lparam) : 0;
}

u64 post(u32 message, PlatWParam wparam, PlatLParam lparam, bool unless_loop_ended) {
    auto* m = new Message;
    m->message = message, m->wparam = wparam, m->lparam = lparam;
    return enqueue(m, unless_loop_ended);
}

u64 post_job(std::function<void()> job, bool unless_loop_ended) {
    auto* m = new Message;
    m->job = [job = std::move(job)] {
        job();
        return PlatResult{0};
    };
    return enqueue(m, unless_loop_ended);
}

PlatResult send(u32 message, PlatWParam wparam, PlatLParam lparam) {
    // On the window thread the procedure runs directly; queueing would wait on the thread that
    // must serve it.
    if (is_window_thread()) return call_proc(message, wparam, lparam);
    Message m;
    m.message = message, m.wparam = wparam, m.lparam = lparam;
    return send_and_wait(m);
}

PlatResult run_on_window_thread(const std::function<PlatResult()>& job) {
    if (is_window_thread()) return job();
    Message m;
    m.job = job;
    return send_and_wait(m);
}

bool serve_queue(bool sent_only) {
    Queue& q = queue();
    bool served = false;
    std::unique_lock<std::mutex> hold(q.mutex);
    // A quit stops serving; what is left stays queued until end_loop drops it.
    while (!q.quit) {
        auto it = q.items.begin();
        while (it != q.items.end() && sent_only && !(*it)->sent) ++it;
        if (it == q.items.end()) break;
        Message* m = *it;
        q.items.erase(it);
        // Unlocked while dispatching: the procedure may post or send, and the mutex is not
        // recursive.
        hold.unlock();
        PlatResult result = dispatch(*m);
        hold.lock();
        served = true;
        q.served_seq = m->seq;
        if (m->sent) {
            m->result = result;
            // Once done is set the sender may return and its stack message vanish, so m is not
            // touched after this.
            m->done = true;
        } else {
            delete m;
        }
        q.changed.notify_all();
    }
    return served;
}

bool wait_for_work(u32 timeout_ms) {
    Queue& q = queue();
    std::unique_lock<std::mutex> hold(q.mutex);
    auto ready = [&q] { return q.quit || q.woken || !q.items.empty(); };
    bool got = timeout_ms == plat_wait_forever
                   ? (q.changed.wait(hold, ready), true)
                   : q.changed.wait_for(hold, std::chrono::milliseconds(timeout_ms), ready);
    // The wake is consumed whether or not it ended the wait; false means the timeout ran out.
    q.woken = false;
    return got;
}

void wake() {
    Queue& q = queue();
    {
        std::lock_guard<std::mutex> hold(q.mutex);
        q.woken = true;
    }
    q.changed.notify_all();
    backend_wake_loop();
}

void wait_served(u64 seq) {
    Queue& q = queue();
    std::unique_lock<std::mutex> hold(q.mutex);
    q.changed.wait(hold, [&] {
        return q.served_seq >= seq || q.dropped_seq >= seq || g_waiting_for_thread.load();
    });
}

void begin_loop() {
    // begin_loop also makes the calling thread the window thread.
    set_window_thread();
    Queue& q = queue();
    std::lock_guard<std::mutex> hold(q.mutex);
    q.loop_running = true;
    q.loop_ended = false;
    // A quit left from an earlier run is cleared so this run is not ended at once.
    q.quit = false;
}

bool quit_posted() {
    Queue& q = queue();
    std::lock_guard<std::mutex> hold(q.mutex);
    return q.quit;
}

void post_quit(int exit_code) {
    Queue& q = queue();
    {
        std::lock_guard<std::mutex> hold(q.mutex);
        q.quit = true;
        q.exit_code = exit_code;
    }
    q.changed.notify_all();
    backend_wake_loop();
}

int end_loop() {
    Queue& q = queue();
    std::lock_guard<std::mutex> hold(q.mutex);
    q.loop_running = false;
    q.loop_ended = true;
    // Whatever is still queued is dropped; senders get 0.
    for (Message* m : q.items) {
        // A sender is released with its result still 0, the default.
        if (m->sent) m->done = true;
        else delete m;
    }
    q.items.clear();
    // Every number given so far counts as dropped, so wait_served returns for all of them.
    q.dropped_seq = q.posted_seq;
    q.quit = false;
    q.changed.notify_all();
    return q.exit_code;
}

bool loop_running() {
    Queue& q = queue();
    std::lock_guard<std::mutex> hold(q.mutex);
    return q.loop_running;
}

void drop_posted() {
    Queue& q = queue();
    std::lock_guard<std::mutex> hold(q.mutex);
    std::erase_if(q.items, [](Message* m) {
        if (m->sent) return false;
        delete m;
        return true;
    });
    // dropped_seq moves only when nothing is left; a sent message still queued keeps posted
    // waiters waiting.
    if (q.items.empty()) q.dropped_seq = q.posted_seq;
    q.changed.notify_all();
}

void reset_loop() {
    Queue& q = queue();
    std::lock_guard<std::mutex> hold(q.mutex);
    // Posts made with unless_loop_ended are accepted again before the next begin_loop.
    q.loop_ended = false;
}

bool waiting_for_thread() { return g_waiting_for_thread.load(); }

void wait_thread_serving(PlatThread* thread) {
    Queue& q = queue();
    {
        std::lock_guard<std::mutex> hold(q.mutex);
        // Set under the queue lock so a wait_served checking its predicate cannot miss the change
        // before the notify.
        g_waiting_for_thread = true;
    }
    q.changed.notify_all();
    while (!plat_thread_finished(thread)) {
        serve_queue(true);  // message boxes and questions from the waited-for thread
        backend_pump_events();
        std::unique_lock<std::mutex> hold(q.mutex);
        // The thread's end wakes nobody: look again after a short while.
        q.changed.wait_for(hold, std::chrono::milliseconds(2), [&q] {
            for (Message* m : q.items)
                if (m->sent) return true;
            return false;
        });
    }
    g_waiting_for_thread = false;
}

}  // namespace core
