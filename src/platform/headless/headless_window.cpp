// Headless window thread: the core's queue served by the main thread, timer
// ticks and journal events delivered at the virtual clock's steps, a window
// that only records what is done to it, and message boxes answered from the
// input journal.
#include <mutex>
#include <string>

#include "headless_state.h"
#include "testing/plat_headless_leftovers.h"
#include "plat_log.h"
#include "plat_thread.h"
#include "plat_window.h"
#include "common/process_end.h"
#include "common/startup_report.h"
#include "common/window_core.h"
#include "soft/soft_config.h"
#include "soft/soft_display.h"

namespace {

HeadlessWindowInfo& window() { return headless::state().window; }

// Posts from the clock thread and waits until the window thread has handled
// it, has begun waiting for a thread to end, or has left its loop.
void deliver_and_wait(u64 seq) {
    if (seq != 0) core::wait_served(seq);
}

}  // namespace

namespace core {
void backend_wake_loop() {}  // the loop sleeps on the core's own queue
void backend_pump_events() {}
}  // namespace core

namespace headless {

void reset_window() {
    core::kill_all_timers();
    core::drop_posted();
    core::reset_loop();
}

void after_clock_advance() {
    auto& s = state();
    std::vector<WindowEvent> events;
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        events.swap(s.window_events);
    }
    // A window that exists has a loop running or about to start (the game
    // thread starts just before it): what is due waits for it, so a run
    // sees the same ticks however the threads are scheduled.
    bool window_up = plat_window_exists();
    for (const WindowEvent& e : events)
        if (window_up) deliver_and_wait(core::post(e.message, e.wparam, 0, true));
    // Timer ticks now due, earliest first.
    core::TimerTick tick;
    while (core::take_due_timer(plat_time_ms(), tick))
        if (window_up) deliver_and_wait(core::post_job([tick] { core::fire(tick); }, true));
}

}  // namespace headless

int plat_run_message_loop() {
    core::begin_loop();
    while (!core::quit_posted()) {
        if (!core::serve_queue(false)) core::wait_for_work(plat_wait_forever);
    }
    return core::end_loop();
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
    core::call_proc(PLAT_WM_CREATE, 0, 0);
    return true;
}

void plat_window_destroy() {
    if (!plat_window_exists()) return;
    core::call_proc(PLAT_WM_DESTROY, 0, 0);
    core::kill_all_timers();  // timers belong to the window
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
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        s.frame.assign(argb, argb + PLAT_FRAME_WIDTH * PLAT_FRAME_HEIGHT);
        ++window().frames_presented;
        core::report_first_present();
    }
    headless::dump_presented_frame(argb);
}

// Headless keeps every present alike: frame dumps and counts follow the frames.
void plat_present_unchanged_frame(const u32* argb) { plat_present_frame(argb); }

void plat_present_last_frame() {}

HeadlessWindowInfo headless_window_info() {
    auto& s = headless::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    return window();
}

std::vector<u32> headless_window_timers() { return core::timer_ids(); }

std::vector<u32> headless_last_frame() {
    auto& s = headless::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    if (s.frame.empty()) return std::vector<u32>(PLAT_FRAME_WIDTH * PLAT_FRAME_HEIGHT, 0xFF000000u);
    return s.frame;
}

// --- the desktop and the start-up checks, as configured ---

// The software device's adapter reports the configured display.
soft::DisplayReport soft::display() {
    std::lock_guard<std::mutex> hold(soft::config_mutex());
    const HeadlessDeviceConfig& c = soft::config();
    return DisplayReport{c.display_mode_readable, c.desktop, c.modes, c.desktop_settings, c.display_settings};
}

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

// The headless runner is ended by its journal or its frame limit, not by end
// signals: only the file-size limit is made a plain write failure.
void plat_take_process_signals() { core::ignore_file_size_signal(); }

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
    u64 seq = core::post(PLAT_WM_CLOSE, 0, 0);
    // A frame stepped by the window thread itself (a timer's fade) cannot wait
    // for its own loop: the close is served once that frame's work returns.
    if (plat_is_window_thread()) return;
    core::wait_served(seq);
    if (!core::waiting_for_thread()) s.close_posted.store(false);  // refused: a later quit may try again
}

}  // namespace headless
