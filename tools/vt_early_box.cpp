// Test program: a message box asked for by a thread of the program's own
// before the window thread runs its loop, as the game thread's first box can
// be. The window thread waits for that thread before it starts its loop, so
// the box is shown from the asking thread on every run. Then the loop runs
// and closes the window; the box's answer OK ends the program with 0.
#include "plat_thread.h"
#include "plat_window.h"

namespace {

PlatResult window_proc(u32 message, PlatWParam wparam, PlatLParam lparam) {
    if (message == PLAT_WM_CLOSE) plat_window_destroy();
    if (message == PLAT_WM_DESTROY) plat_post_quit(0);
    return plat_default_window_proc(message, wparam, lparam);
}

}  // namespace

int main() {
    plat_take_process_signals();
    plat_set_window_proc(window_proc);
    if (!plat_window_create("vt_early_box", 0, 0, 640, 480)) return 1;
    plat_window_show(PlatShow::normal);
    PlatAnswer answer = PlatAnswer::cancel;
    PlatThread* asker = plat_thread_start([&answer] {
        answer = plat_message_box("asked before the loop", "vt_early_box question", PlatButtons::ok_cancel,
                                  PlatIcon::information);
    });
    plat_thread_join(asker);
    plat_post_message(PLAT_WM_CLOSE, 0, 0);
    plat_run_message_loop();
    return answer == PlatAnswer::ok ? 0 : 2;
}
