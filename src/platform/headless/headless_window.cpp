// Headless window thread: a message queue served by the main thread, timers
// on the virtual clock, a window that only records what is done to it, and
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
    PlatTimerProc timer_proc = nullptr;  // a tick of a timer with its own procedure
    u64 seq = 0;
};

struct Timer {
    u32 id = 0;
    u32 period = 0;
    u32 due = 0;
    PlatTimerProc proc = nullptr;
};

std::mutex g_queue_mutex;  // guards the queue, the loop flags and the timers
std::condition_variable g_queue_changed;
std::deque<Message*> g_queue;
bool g_quit = false;
bool g_loop_running = false;
int g_exit_code = 0;
u64 g_posted_seq = 0;
u64 g_served_seq = 0;
std::vector<Timer> g_timers;
PlatWindowProc g_proc = nullptr;
std::thread::id g_window_thread{};

PlatResult dispatch(const Message& m) {
    if (m.timer_proc != nullptr) {
        m.timer_proc(static_cast<u32>(m.wparam));
        return 0;
    }
    PlatResult result = g_proc != nullptr ? g_proc(m.message, m.wparam, m.lparam) : 0;
    if (m.message == PLAT_WM_CLOSE) headless::state().close_handled.store(true);
    return result;
}

// Serves one queued message if there is one; true when it did.
bool serve_one(std::unique_lock<std::mutex>& hold) {
    if (g_queue.empty()) return false;
    Message* m = g_queue.front();
    g_queue.pop_front();
    hold.unlock();
    PlatResult result = dispatch(*m);
    hold.lock();
    g_served_seq = m->seq;
    if (m->sent) {
        m->result = result;
        m->done = true;
    } else {
        delete m;
    }
    g_queue_changed.notify_all();
    return true;
}

// Queues a message under the lock and returns its sequence number.
u64 enqueue(Message* m) {
    m->seq = ++g_posted_seq;
    g_queue.push_back(m);
    g_queue_changed.notify_all();
    return m->seq;
}

// Posts a message from the clock thread and waits until the window thread has
// handled it, has begun waiting for a thread to end, or has left its loop.
void deliver_and_wait(Message* m) {
    std::unique_lock<std::mutex> hold(g_queue_mutex);
    if (!g_loop_running || g_quit) { delete m; return; }
    u64 seq = enqueue(m);
    auto& s = headless::state();
    while (g_served_seq < seq && g_loop_running && !g_quit && !s.waiting_for_thread.load())
        g_queue_changed.wait_for(hold, std::chrono::milliseconds(1));
}

HeadlessWindowInfo& window() { return headless::state().window; }

// Posted messages that no loop will serve (a failed start-up); under the lock.
void drop_posted_messages() {
    std::erase_if(g_queue, [](Message* m) {
        if (m->sent) return false;
        delete m;
        return true;
    });
}

// Frees what the last run left queued when the program ends.
struct QueueCleanup {
    ~QueueCleanup() {
        std::lock_guard<std::mutex> hold(g_queue_mutex);
        drop_posted_messages();
    }
} g_queue_cleanup;

}  // namespace

namespace headless {

void reset_window() {
    std::lock_guard<std::mutex> hold(g_queue_mutex);
    g_timers.clear();
    drop_posted_messages();
}

void after_clock_advance() {
    auto& s = state();
    std::vector<WindowEvent> events;
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        events.swap(s.window_events);
    }
    for (const WindowEvent& e : events) deliver_and_wait(new Message{e.message, e.wparam, 0});
    // Timer ticks now due, earliest first.
    for (;;) {
        Message* tick = nullptr;
        {
            std::lock_guard<std::mutex> hold(g_queue_mutex);
            u32 now = plat_time_ms();
            Timer* next = nullptr;
            for (Timer& t : g_timers)
                if (plat_time_reached(now, t.due) && (next == nullptr || static_cast<s32>(t.due - next->due) < 0))
                    next = &t;
            if (next == nullptr) break;
            next->due += next->period;
            tick = new Message{PLAT_WM_TIMER, next->id, 0};
            tick->timer_proc = next->proc;
        }
        deliver_and_wait(tick);
    }
}

}  // namespace headless

void plat_set_window_proc(PlatWindowProc proc) {
    g_proc = proc;
    g_window_thread = std::this_thread::get_id();
}

bool plat_is_window_thread() { return std::this_thread::get_id() == g_window_thread; }

int plat_run_message_loop() {
    g_window_thread = std::this_thread::get_id();
    std::unique_lock<std::mutex> hold(g_queue_mutex);
    g_loop_running = true;
    while (!g_quit) {
        if (!serve_one(hold)) g_queue_changed.wait(hold, [] { return g_quit || !g_queue.empty(); });
    }
    g_loop_running = false;
    // Whatever is still queued is dropped; senders get 0.
    for (Message* m : g_queue) {
        if (m->sent) m->done = true;
        else delete m;
    }
    g_queue.clear();
    g_quit = false;
    g_queue_changed.notify_all();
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
    enqueue(m);
}

PlatResult plat_send_message(u32 message, PlatWParam wparam, PlatLParam lparam) {
    Message m{message, wparam, lparam, true};
    if (plat_is_window_thread()) return dispatch(m);
    std::unique_lock<std::mutex> hold(g_queue_mutex);
    enqueue(&m);
    g_queue_changed.wait(hold, [&m] { return m.done; });
    return m.result;
}

PlatResult plat_default_window_proc(u32 message, PlatWParam wparam, PlatLParam) {
    if (message == PLAT_WM_SYSKEYDOWN && wparam == PLAT_VK_F4) plat_post_message(PLAT_WM_CLOSE, 0, 0);
    return 0;
}

void plat_wait_thread_serving(PlatThread* thread) {
    headless::state().waiting_for_thread.store(true);
    std::unique_lock<std::mutex> hold(g_queue_mutex);
    g_queue_changed.notify_all();
    while (!plat_thread_finished(thread)) {
        // Only sent messages are served here: their senders are blocked.
        bool served = false;
        for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
            if ((*it)->sent) {
                Message* m = *it;
                g_queue.erase(it);
                hold.unlock();
                m->result = dispatch(*m);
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

// --- the window: only its state is kept ---

bool plat_window_create(const char* title, int x, int y, int width, int height) {
    {
        auto& s = headless::state();
        std::lock_guard<std::mutex> hold(s.mutex);
        HeadlessWindowInfo& w = window();
        w.created = true;
        w.visible = false;
        w.title = title;
        w.x = x, w.y = y, w.width = width, w.height = height;
    }
    if (g_proc != nullptr) g_proc(PLAT_WM_CREATE, 0, 0);
    return true;
}

void plat_window_destroy() {
    if (!plat_window_exists()) return;
    if (g_proc != nullptr) g_proc(PLAT_WM_DESTROY, 0, 0);
    {
        // Timers belong to the window.
        std::lock_guard<std::mutex> hold(g_queue_mutex);
        g_timers.clear();
    }
    auto& s = headless::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    window().created = false;
    window().visible = false;
}

bool plat_window_exists() {
    auto& s = headless::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    return window().created;
}

void plat_window_show(PlatShow how) {
    bool first_show = false;
    {
        auto& s = headless::state();
        std::lock_guard<std::mutex> hold(s.mutex);
        HeadlessWindowInfo& w = window();
        if (!w.created) return;
        w.visible = how != PlatShow::hide;
        w.minimized = how == PlatShow::minimize;
        first_show = how == PlatShow::normal && !w.shown_once;
        w.shown_once = w.shown_once || first_show;
    }
    // Showing the window activates the application at once, before the game
    // thread can start: a posted activation would race with its first frame
    // step, which then waits an unpredictable number of virtual milliseconds.
    if (first_show) plat_send_message(PLAT_WM_ACTIVATEAPP, 1, 0);
}

void plat_window_set_style(PlatWindowStyle style) {
    auto& s = headless::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    window().popup_style = style == PlatWindowStyle::popup;
}

void plat_window_place(int x, int y, int width, int height, bool topmost) {
    auto& s = headless::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    HeadlessWindowInfo& w = window();
    w.x = x, w.y = y, w.width = width, w.height = height;
    w.topmost = topmost;
    w.visible = true;
}

void plat_window_move(int x, int y) {
    auto& s = headless::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    window().x = x, window().y = y;
}

PlatRect plat_window_outer_rect() {
    auto& s = headless::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    const HeadlessWindowInfo& w = window();
    return PlatRect{w.x, w.y, w.width, w.height};
}

PlatRect plat_window_client_rect() {
    auto& s = headless::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    const HeadlessWindowInfo& w = window();
    return PlatRect{w.x, w.y, w.width, w.height};
}

PlatRect plat_window_adjust_rect(int width, int height, PlatWindowStyle) { return PlatRect{0, 0, width, height}; }

void plat_window_to_foreground() {
    auto& s = headless::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    ++window().foreground_requests;
}

void plat_enable_ime(bool) {}

bool plat_set_fullscreen(bool fullscreen) {
    int depth = 0;
    {
        auto& s = headless::state();
        std::lock_guard<std::mutex> hold(s.mutex);
        if (fullscreen && s.config.fullscreen_refused) return false;
        window().fullscreen = fullscreen;
        ++window().display_changes;
        depth = s.config.desktop_depth;
    }
    plat_post_message(PLAT_WM_DISPLAYCHANGE, static_cast<PlatWParam>(depth), 0);
    return true;
}

bool plat_is_fullscreen() {
    auto& s = headless::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    return window().fullscreen;
}

void plat_present_frame(const u32* argb) {
    auto& s = headless::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    s.frame.assign(argb, argb + PLAT_FRAME_WIDTH * PLAT_FRAME_HEIGHT);
    ++window().frames_presented;
}

void plat_present_last_frame() {}

HeadlessWindowInfo headless_window_info() {
    auto& s = headless::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    return window();
}

std::vector<u32> headless_last_frame() {
    auto& s = headless::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    if (s.frame.empty()) return std::vector<u32>(PLAT_FRAME_WIDTH * PLAT_FRAME_HEIGHT, 0xFF000000u);
    return s.frame;
}

// --- timers on the virtual clock ---

void plat_set_timer(u32 id, u32 period_ms, PlatTimerProc proc) {
    std::lock_guard<std::mutex> hold(g_queue_mutex);
    if (period_ms == 0) period_ms = 1;
    for (Timer& t : g_timers) {
        if (t.id != id) continue;
        t = Timer{id, period_ms, plat_time_ms() + period_ms, proc};
        return;
    }
    g_timers.push_back(Timer{id, period_ms, plat_time_ms() + period_ms, proc});
}

void plat_kill_timer(u32 id) {
    std::lock_guard<std::mutex> hold(g_queue_mutex);
    std::erase_if(g_timers, [id](const Timer& t) { return t.id == id; });
}

u32 plat_timer_min_period() { return 1; }

// --- the desktop and the start-up checks, as configured ---

int plat_desktop_depth() {
    auto& s = headless::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    return s.config.desktop_depth;
}

void plat_desktop_size(int* width, int* height) {
    auto& s = headless::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    *width = s.config.desktop_width;
    *height = s.config.desktop_height;
}

bool plat_screen_saver_active() {
    auto& s = headless::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    return window().screen_saver_active;
}

void plat_screen_saver_enable(bool enable) {
    auto& s = headless::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    window().screen_saver_active = enable;
}

bool plat_instance_lock(const char*) {
    auto& s = headless::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    if (s.config.other_instance) return false;
    window().instance_locked = true;
    return true;
}

bool plat_instance_raise_other(const char*) {
    auto& s = headless::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    ++window().other_raised;
    return true;
}

void plat_instance_unlock() {
    auto& s = headless::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    window().instance_locked = false;
}

bool plat_current_folder_on_cdrom() {
    auto& s = headless::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    return s.config.on_cdrom;
}

void plat_os_version(int* major, int* minor) {
    auto& s = headless::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    *major = s.config.os_major;
    *minor = s.config.os_minor;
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
