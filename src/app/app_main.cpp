// The window thread: program start-up in its fixed order, the window
// procedure, the questions the game thread asks, and shutdown.
#include "app/app_main.h"

#include <algorithm>
#include <cstdlib>

#include "app/app_display_mode.h"
#include "app/app_frame.h"
#include "app/app_system_file.h"
#include "input/inp_keys.h"
#include "input/inp_mouse.h"
#include "audio/mov_player.h"
#include "audio/snd_channels.h"
#include "gfx/gfx_anims.h"
#include "gfx/gfx_device.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_render.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_glyph_cache.h"
#include "gfx/txt_text_errors.h"
#include "plat_log.h"
#include "plat_thread.h"
#include "script/vm_interp.h"
#include "app/app_run_state.h"

// Cross-thread flags; reset at the start of every run (app_run).
std::atomic<s32> g_app_active{0};
std::atomic<s32> g_pause_minimized{0};
std::atomic<s32> g_pause_modal{0};
std::atomic<s32> g_quit_requested{0};
std::atomic<s32> g_title_answer{0};
std::atomic<s32> g_rollback_answer{0};
std::atomic<s32> g_overwrite_answer{0};

// Window-thread state; reset at the start of every run.
s32 g_screen_saver_was_on = 0;
u32 g_timer_period = 0xFFFFFFFFu;
s32 g_window_width = 0;
s32 g_window_height = 0;
PlatRect g_adjusted_rect;
s32 g_repaint_disabled = 0;

namespace {

constexpr char kProductTitle[] = "Veltrane";
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;

// Texts in Shift-JIS.
constexpr char kErrorCaption[] = "\x83\x47\x83\x89\x81\x5b";  // エラー
constexpr char kOsVersionText[] = "WINDOWS 98/2000/me/XP Only!";
// ハードディスクから起動してください。
constexpr char kCdromText[] =
    "\x83\x6e\x81\x5b\x83\x68\x83\x66\x83\x42\x83\x58\x83\x4e\x82\xa9\x82\xe7\x8b\x4e\x93\xae\x82\xb5\x82\xc4"
    "\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42";
// 16Bitか32Bitで起動してください。
constexpr char kDepthText[] =
    "16Bit\x82\xa9" "32Bit\x82\xc5\x8b\x4e\x93\xae\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42";
// Direct3D ERROR 2! 16Bitか32Bitで起動してください。
constexpr char kDepthChangedText[] =
    "Direct3D ERROR 2! 16Bit\x82\xa9" "32Bit\x82\xc5\x8b\x4e\x93\xae\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3"
    "\x82\xa2\x81\x42";
constexpr char kDisplayModeCaption[] = "\x89\xe6\x96\xca\x83\x82\x81\x5b\x83\x68";  // 画面モード
// Veltrane を終了しますか？ / 確認
constexpr char kQuitText[] = "Veltrane \x82\xf0\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";
constexpr char kQuitCaption[] = "\x8a\x6d\x94\x46";
// タイトル画面に戻りますか？ / 前の選択肢に戻りますか？ / 選択
constexpr char kTitleQuestion[] =
    "\x83\x5e\x83\x43\x83\x67\x83\x8b\x89\xe6\x96\xca\x82\xc9\x96\xdf\x82\xe8\x82\xdc\x82\xb7\x82\xa9\x81\x48";
constexpr char kRollbackQuestion[] =
    "\x91\x4f\x82\xcc\x91\x49\x91\xf0\x8e\x88\x82\xc9\x96\xdf\x82\xe8\x82\xdc\x82\xb7\x82\xa9\x81\x48";
constexpr char kChoiceCaption[] = "\x91\x49\x91\xf0";
// 上書きしますか？ / セーブ
constexpr char kOverwriteQuestion[] = "\x8f\xe3\x8f\x91\x82\xab\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";
constexpr char kSaveCaption[] = "\x83\x5a\x81\x5b\x83\x75";

// Threads of the run.
PlatThread* g_game_thread = nullptr;
PlatThread* g_font_thread = nullptr;  // ends by itself; joined at the end of the run
bool g_screen_saver_step_done = false;

}  // namespace

void app_reset_run_state() {
    g_app_active = 0;
    g_pause_minimized = 0;
    g_pause_modal = 0;
    g_quit_requested = 0;
    g_title_answer = 0;
    g_rollback_answer = 0;
    g_overwrite_answer = 0;
    g_screen_saver_was_on = 0;
    g_timer_period = 0xFFFFFFFFu;
    g_window_width = 0;
    g_window_height = 0;
    g_adjusted_rect = PlatRect{};
    g_repaint_disabled = 0;
    g_screen_saver_step_done = false;
    g_windowed = 1;
    g_settings_display_mode = 0;
    g_fullscreen_request = 0;
    g_windowed_request = 0;
    g_mode_switch_pending = 0;
    g_fullscreen_settle_ticks = 0;
    g_windowed_settle_ticks = 0;
    g_frame_count = 0;
    g_frame_deadline = 0;
    app_forget_system_data();
    txt_forget_reported_texts();
}

namespace {

bool depth_unsupported(int bits) { return bits <= 8 || bits == 24; }

void join_font_thread() {
    plat_thread_join(g_font_thread);
    g_font_thread = nullptr;
}

// The glyph-cache thread of a start-up that failed after starting it (app_init
// called without app_run) is joined when the program ends. The join is an exit
// handler registered when the first thread starts, so it runs before the
// destructors of every static object made before then. A static object's own
// destructor would run only after the statics made on first use during the run
// and after the exit handlers registered meanwhile, which the thread may still
// be using.
void join_font_thread_at_exit() { join_font_thread(); }

void start_font_thread() {
    static const bool joined_at_exit = std::atexit(join_font_thread_at_exit) == 0;
    (void)joined_at_exit;
    join_font_thread();  // one left by an earlier start-up in this process
    g_font_thread = plat_thread_start(txt_font_cache_thread);
}

// A question asked by the game thread: Yes stores 1, anything else 0.
void ask(const char* text, const char* caption, std::atomic<s32>& answer) {
    answer = plat_message_box(text, caption, PlatButtons::yes_no, PlatIcon::none) == PlatAnswer::yes ? 1 : 0;
}

void on_close() {
    g_pause_modal = 1;
    PlatAnswer answer = plat_message_box(kQuitText, kQuitCaption, PlatButtons::ok_cancel, PlatIcon::information);
    if (answer != PlatAnswer::ok) {
        g_pause_modal = 0;
        return;
    }
    // Quit is set before the pause ends, so the game thread leaves its pause
    // loop straight into the quit (even while minimized or inactive).
    g_quit_requested = 1;
    g_pause_modal = 0;
    plat_wait_thread_serving(g_game_thread);
    PlatRect outer = plat_window_outer_rect();
    g_config_record.window_x = outer.x;
    g_config_record.window_y = outer.y;
    plat_window_destroy();
}

void on_display_change(PlatWParam depth) {
    if (g_mode_switch_pending > 0) {
        --g_mode_switch_pending;  // one of the program's own switches
        return;
    }
    if (g_windowed == 0) {
        app_switch_to_windowed();
        return;
    }
    gfx_query_desktop_mode();
    if (depth_unsupported(static_cast<int>(depth))) {
        g_repaint_disabled = 1;
        plat_window_show(PlatShow::minimize);
        plat_message_box(kDepthChangedText, kDisplayModeCaption, PlatButtons::ok, PlatIcon::error);
    } else {
        plat_window_show(PlatShow::restore);
        g_repaint_disabled = 1;
    }
    int screen_w = 0, screen_h = 0;
    plat_desktop_size(&screen_w, &screen_h);
    int left = std::max(0, (screen_w - g_adjusted_rect.width) / 2);
    int top = std::max(0, (screen_h - g_adjusted_rect.height) / 2);
    plat_window_move(left, top);
}

void on_paint() {
    if (mov_get_state() == 2) {
        mov_on_paint();
        return;
    }
    if (g_repaint_disabled != 0) return;
    PlatLockGuard hold(g_display_lock);
    gfx_present_again();
}

}  // namespace

int app_disable_screen_saver() {
    g_screen_saver_was_on = plat_screen_saver_active() ? 1 : 0;
    if (g_screen_saver_was_on != 0) plat_screen_saver_enable(false);
    return 0;
}

int app_init() {
    // 1. Single instance: a second start raises the first one's window.
    if (!plat_instance_lock(kProductTitle)) {
        // The copy may run on another display: say why this start ends.
        if (plat_instance_raise_other(kProductTitle))
            plat_print("veltrane: another copy is running; it was brought to the front\n");
        else
            plat_print("veltrane: another copy is running (it did not answer)\n");
        return APP_INIT_ALREADY_RUNNING;
    }
    // 2. Operating-system version.
    int major = 0, minor = 0;
    plat_os_version(&major, &minor);
    if (major == 4 && minor == 0) {
        plat_message_box(kOsVersionText, kErrorCaption, PlatButtons::ok, PlatIcon::error);
        return APP_INIT_OS_VERSION;
    }
    // 3. Started from a CD-ROM.
    if (plat_current_folder_on_cdrom()) {
        plat_message_box(kCdromText, kErrorCaption, PlatButtons::ok, PlatIcon::error);
        return APP_INIT_CDROM;
    }
    // 4. Colour depth.
    if (depth_unsupported(plat_desktop_depth())) {
        plat_message_box(kDepthText, kDisplayModeCaption, PlatButtons::ok, PlatIcon::error);
        return APP_INIT_COLOUR_DEPTH;
    }
    // 5. The window procedure takes the place of the window class.
    plat_set_window_proc(app_window_proc);
    // 6. The main window, centred.
    int screen_w = 0, screen_h = 0;
    plat_desktop_size(&screen_w, &screen_h);
    if (!plat_window_create(kProductTitle, (screen_w - kClientWidth) / 2, (screen_h - kClientHeight) / 2,
                            kClientWidth, kClientHeight))
        return APP_INIT_WINDOW;
    // 7. The glyph cache builds itself meanwhile.
    start_font_thread();
    // 8.
    g_adjusted_rect = plat_window_adjust_rect(kClientWidth, kClientHeight, PlatWindowStyle::captioned);
    // 9.
    app_reset_settings();
    app_read_system_file();
    // 10.
    app_disable_screen_saver();
    g_screen_saver_step_done = true;
    // 11.
    if (gfx_init_direct3d() != 0) return APP_INIT_DIRECT3D;
    // 12. Size the window so that its client area is 640x480, centred, and show it.
    plat_window_set_style(PlatWindowStyle::captioned);
    PlatRect outer = plat_window_outer_rect();
    PlatRect client = plat_window_client_rect();
    g_window_width = outer.width - client.width + kClientWidth;
    g_window_height = outer.height - client.height + kClientHeight;
    plat_window_place((screen_w - kClientWidth) / 2, (screen_h - kClientHeight) / 2, g_window_width,
                      g_window_height, false);
    plat_window_show(PlatShow::normal);
    // 13.
    if (snd_startup() != 0) return APP_INIT_SOUND;
    // 14.
    if (inp_init_directinput() != 0) return APP_INIT_DIRECTINPUT;
    // 15.
    gfx_clear_picture_slots();
    gfx_clear_all_sprites();
    gfx_clear_anims();
    // 16. The display-mode timer.
    plat_set_timer(APP_MODE_TIMER_ID, APP_MODE_TIMER_PERIOD_MS, nullptr);
    g_fullscreen_settle_ticks = 0;
    g_windowed_settle_ticks = 0;
    return 0;
}

namespace {
// The display went away: the settings are kept (the window position stays the
// one of the last confirmed quit). Before the game thread has put the file's
// values (or the defaults) into the records they hold nothing worth keeping,
// and writing them would replace a good file: a start-up that fails writes none.
void save_system_file_on_display_lost() {
    if (!app_system_data_loaded()) return;
    g_config_record.windowed = g_windowed != 0 ? 1 : 0;
    app_write_system_file();
}
}  // namespace

int app_run() {
    // Before anything else, so that an end signal at any moment ends the run in order.
    plat_take_process_signals();
    app_reset_run_state();
    plat_set_display_lost_handler(save_system_file_on_display_lost);
    g_display_lock = plat_lock_create();
    if (app_init() != 0) {
        // Only the screen saver is put back; no other shutdown step runs. The sound
        // worker, started before a later step failed, is a thread of our own: it is
        // stopped so that it never outlives the run (nothing of it is seen or heard).
        // The graphics device a later step left made is given back for the same
        // reason (a failed device start leaves part of it made, too).
        if (g_screen_saver_step_done && g_screen_saver_was_on != 0) plat_screen_saver_enable(true);
        snd_shutdown();
        gfx_release_direct3d();
        join_font_thread();
        plat_lock_destroy(g_display_lock);
        g_display_lock = nullptr;
        // A start-up cut short by an end signal (a question it answered No) is
        // the end that was asked for, not a failure.
        return plat_end_requested() ? 0 : 1;
    }
    g_game_thread = plat_thread_start(vm_game_thread);
    if (g_game_thread != nullptr) plat_run_message_loop();
    app_shutdown();
    plat_thread_join(g_game_thread);
    g_game_thread = nullptr;
    join_font_thread();
    plat_lock_destroy(g_display_lock);
    g_display_lock = nullptr;
    return 0;
}

void app_shutdown() {
    g_config_record.windowed = g_windowed != 0 ? 1 : 0;
    if (app_system_data_loaded()) app_write_system_file();  // else the records hold no file's values
    vm_free_script();
    inp_release_directinput();
    snd_shutdown();
    gfx_release_picture_textures();
    gfx_release_direct3d();
    if (g_screen_saver_was_on != 0) plat_screen_saver_enable(true);
    if (g_windowed == 0) plat_set_fullscreen(false);  // the desktop's own mode again
    plat_instance_unlock();
    join_font_thread();  // it ended by itself long ago
}

PlatResult app_window_proc(u32 message, PlatWParam wparam, PlatLParam lparam) {
    switch (message) {
        case PLAT_WM_CREATE: {
            plat_enable_ime(false);
            u32 period = plat_timer_min_period();
            if (period != 0) g_timer_period = period;
            return 0;
        }
        case PLAT_WM_DESTROY:
            plat_enable_ime(true);
            plat_post_quit(0);
            return 0;
        case PLAT_WM_SIZE:
            if (wparam == PLAT_SIZE_RESTORED) g_pause_minimized = 0;
            else if (wparam == PLAT_SIZE_MINIMIZED) g_pause_minimized = 1;
            else if (wparam == PLAT_SIZE_MAXIMIZED) app_switch_to_fullscreen();
            return 0;
        case PLAT_WM_ACTIVATEAPP:
            g_app_active = wparam != 0 ? 1 : 0;
            if (wparam != 0) g_pause_minimized = 0;
            else if (g_windowed == 0) app_switch_to_windowed();
            return 0;
        case PLAT_WM_PAINT:
            on_paint();
            return 0;
        case PLAT_WM_CLOSE:
            // A greyed Close item closes nothing, but an end signal still ends the program.
            if (plat_window_close_enabled() || plat_end_requested()) on_close();
            return 0;
        case PLAT_WM_DISPLAYCHANGE:
            on_display_change(wparam);
            return 0;
        case PLAT_WM_SYSKEYDOWN:
            if (wparam != PLAT_VK_RETURN) return plat_default_window_proc(message, wparam, lparam);
            if (g_windowed != 0) app_switch_to_fullscreen();
            else app_switch_to_windowed();
            return 0;
        case PLAT_WM_KEYDOWN:
        case PLAT_WM_SYSKEYUP:
        case PLAT_WM_INITMENU:
            return 0;
        case PLAT_WM_MOUSEWHEEL:
            inp_set_wheel_delta(static_cast<s16>(static_cast<u16>(wparam >> 16)));
            return 0;
        case PLAT_WM_EXITMENULOOP:
            g_pause_modal = 0;
            return 0;
        case PLAT_WM_TIMER:
            app_display_mode_tick();
            return 0;
        case WM_USER_FULLSCREEN_SETTLED:
            app_settle_fullscreen();
            return 0;
        case WM_USER_WINDOWED_SETTLED:
            app_settle_windowed();
            return 0;
        case WM_USER_ASK_TITLE:
            ask(kTitleQuestion, kChoiceCaption, g_title_answer);
            return 0;
        case WM_USER_ASK_ROLLBACK:
            ask(kRollbackQuestion, kChoiceCaption, g_rollback_answer);
            return 0;
        case WM_USER_ASK_OVERWRITE:
            ask(kOverwriteQuestion, kSaveCaption, g_overwrite_answer);
            return 0;
        default:
            return plat_default_window_proc(message, wparam, lparam);
    }
}

void app_join_run_threads() {
    if (g_game_thread != nullptr) plat_thread_join(g_game_thread);
    g_game_thread = nullptr;
    join_font_thread();
}
