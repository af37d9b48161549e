// Headless window thread: a message queue served by the main thread, and
// message boxes answered from the input journal.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "headless_state.h"
#include "plat_log.h"
#include "plat_thread.h"
#include "plat_window.h"

namespace {

struct Message {
    u32 message = 0;
    PlatWParam wparam = 0;
    PlatLParam lparam = 0;
    bool sent = false;          // a sender waits for the result
    bool done = false;
    PlatResult result = 0;
};

std::mutex g_queue_mutex;
std::condition_variable g_queue_changed;
std::deque<Message*> g_queue;
bool g_quit = false;
int g_exit_code = 0;
PlatWindowProc g_proc = nullptr;
std::thread::id g_window_thread{};

PlatResult dispatch(u32 message, PlatWParam wparam, PlatLParam lparam) {
    PlatResult result = g_proc != nullptr ? g_proc(message, wparam, lparam) : 0;
    if (message == PLAT_WM_CLOSE) headless::state().close_handled.store(true);
    return result;
}

// Serves one queued message if there is one; true when it did.
bool serve_one(std::unique_lock<std::mutex>& hold) {
    if (g_queue.empty()) return false;
    Message* m = g_queue.front();
    g_queue.pop_front();
    hold.unlock();
    PlatResult result = dispatch(m->message, m->wparam, m->lparam);
    hold.lock();
    if (m->sent) {
        m->result = result;
        m->done = true;
        g_queue_changed.notify_all();
    } else {
        delete m;
    }
    return true;
}

}  // namespace

void plat_set_window_proc(PlatWindowProc proc) {
    g_proc = proc;
    g_window_thread = std::this_thread::get_id();
}

bool plat_is_window_thread() { return std::this_thread::get_id() == g_window_thread; }

int plat_run_message_loop() {
    g_window_thread = std::this_thread::get_id();
    std::unique_lock<std::mutex> hold(g_queue_mutex);
    g_quit = false;
    while (!g_quit) {
        if (!serve_one(hold)) g_queue_changed.wait(hold, [] { return g_quit || !g_queue.empty(); });
    }
    return g_exit_code;
}

void plat_post_quit(int exit_code) {
    std::lock_guard<std::mutex> hold(g_queue_mutex);
    g_quit = true;
    g_exit_code = exit_code;
    g_queue_changed.notify_all();
}

void plat_post_message(u32 message, PlatWParam wparam, PlatLParam lparam) {
    auto* m = new Message{message, wparam, lparam};
    std::lock_guard<std::mutex> hold(g_queue_mutex);
    g_queue.push_back(m);
    g_queue_changed.notify_all();
}

PlatResult plat_send_message(u32 message, PlatWParam wparam, PlatLParam lparam) {
    if (plat_is_window_thread()) return dispatch(message, wparam, lparam);
    Message m{message, wparam, lparam, true};
    std::unique_lock<std::mutex> hold(g_queue_mutex);
    g_queue.push_back(&m);
    g_queue_changed.notify_all();
    g_queue_changed.wait(hold, [&m] { return m.done; });
    return m.result;
}

void plat_wait_thread_serving(PlatThread* thread) {
    headless::state().waiting_for_thread.store(true);
    std::unique_lock<std::mutex> hold(g_queue_mutex);
    while (!plat_thread_finished(thread)) {
        // Only sent messages are served here: their senders are blocked.
        bool served = false;
        for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
            if ((*it)->sent) {
                Message* m = *it;
                g_queue.erase(it);
                hold.unlock();
                m->result = dispatch(m->message, m->wparam, m->lparam);
                hold.lock();
                m->done = true;
                g_queue_changed.notify_all();
                served = true;
                break;
            }
        }
        if (!served) g_queue_changed.wait_for(hold, std::chrono::milliseconds(1));
    }
    headless::state().waiting_for_thread.store(false);
}

PlatAnswer plat_message_box(const char* text, const char* caption, PlatButtons buttons, PlatIcon) {
    auto& s = headless::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    PlatAnswer answer = (buttons == PlatButtons::ok || buttons == PlatButtons::ok_cancel) ? PlatAnswer::ok
                                                                                           : PlatAnswer::yes;
    if (!s.answers.empty()) {
        auto wanted = static_cast<PlatAnswer>(s.answers.front());
        s.answers.pop_front();
        // A journal answer is mapped onto the buttons the box has.
        bool positive = wanted == PlatAnswer::ok || wanted == PlatAnswer::yes;
        if (buttons == PlatButtons::ok) answer = PlatAnswer::ok;
        else if (buttons == PlatButtons::ok_cancel) answer = positive ? PlatAnswer::ok : PlatAnswer::cancel;
        else answer = positive ? PlatAnswer::yes : PlatAnswer::no;
    }
    s.boxes.push_back(HeadlessMessageBox{text ? text : "", caption ? caption : "", static_cast<int>(answer)});
    static const char* const names[] = {"ok", "cancel", "yes", "no"};
    std::string line = std::string("[message box] ") + (caption ? caption : "") + ": " + (text ? text : "") +
                       " -> " + names[static_cast<int>(answer)] + "\n";
    plat_print(line.c_str());
    return answer;
}

namespace headless {

void request_close_and_wait() {
    auto& s = state();
    if (s.close_posted.exchange(true)) return;
    s.close_handled.store(false);
    plat_post_message(PLAT_WM_CLOSE, 0, 0);
    // Real time: the window thread needs a moment to take the message.
    while (!s.waiting_for_thread.load() && !s.close_handled.load())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (!s.waiting_for_thread.load()) s.close_posted.store(false);  // refused: a later quit may try again
}

}  // namespace headless
