// Stand-in for the window thread: starts the game thread, serves messages,
// confirms quitting and waits for the game thread.
#include "app/app_frame.h"
#include "app/app_main.h"
#include "app/app_system_file.h"
#include "gfx/txt_glyph_cache.h"
#include "plat_thread.h"
#include "plat_window.h"
#include "script/vm_interp.h"

// Read by the game thread's frame step; g_pause_modal and g_quit_requested are written by
// window_proc on the window thread.
std::atomic<s32> g_app_active{1};
std::atomic<s32> g_pause_minimized{0};
std::atomic<s32> g_pause_modal{0};
std::atomic<s32> g_quit_requested{0};

namespace {
// Set before the message loop starts; window_proc waits on it when quitting.
PlatThread* g_game_thread = nullptr;

// "Veltrane を終了しますか？" / "確認"
constexpr char kQuitText[] = "Veltrane \x82\xf0\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";
constexpr char kQuitCaption[] = "\x8a\x6d\x94\x46";

// g_pause_modal holds the game thread in its wait loop while the box is open, and Cancel returns
// without quitting. On OK the game thread sees the quit flag and throws out of its frame step, and
// it is waited for while messages are still served before the loop is told to end.
PlatResult window_proc(u32 message, PlatWParam, PlatLParam) {
    if (message == PLAT_WM_CLOSE) {
        g_pause_modal = 1;
        PlatAnswer answer = plat_message_box(kQuitText, kQuitCaption, PlatButtons::ok_cancel, PlatIcon::information);
        g_pause_modal = 0;
        if (answer != PlatAnswer::ok) return 0;
        g_quit_requested = 1;
        plat_wait_thread_serving(g_game_thread);
        plat_post_quit(0);
    }
    return 0;
}
}  // namespace

// The font cache thread finishes before settings load and the game thread starts; after the loop
// ends the game thread is joined before the settings are written and the lock it uses is
// destroyed.
int app_run() {
    g_display_lock = plat_lock_create();
    plat_set_window_proc(window_proc);
    plat_thread_join(plat_thread_start(txt_font_cache_thread));
    app_reset_settings();
    app_read_system_file();
    g_game_thread = plat_thread_start(vm_game_thread);
    plat_run_message_loop();
    plat_thread_join(g_game_thread);
    g_game_thread = nullptr;
    app_write_system_file();
    vm_free_script();
    plat_lock_destroy(g_display_lock);
    g_display_lock = nullptr;
    return 0;
}
