// The program's process-wide state by lifetime, and the reset of all of it.
//
// The process: locks, the exit handler registered once, scratch space written
// before every read, the standard library's own; each is named below or beside
// its subsystem's reset with the reason it is kept.
// One run: everything else, put back by the subsystems' resets to what a fresh
// process holds (the program resets part of it itself at the start of a run,
// app_reset_run_state, and at a new game, vm_reset_game).
#include "app/app_run_state.h"

#include "app/app_frame.h"
#include "app/app_main.h"
#include "app/app_save_file.h"
#include "app/app_system_file.h"
#include "app/app_window_timers.h"
#include "audio/snd_run_state.h"
#include "content/arc_run_state.h"
#include "gfx/gfx_run_state.h"
#include "input/inp_run_state.h"
#include "plat_thread.h"
#include "script/vm_run_state.h"
#include "ui/ui_run_state.h"

namespace {

constexpr const char* kResetNames[] = {
    // app_reset_run_state
    "g_app_active", "g_pause_minimized", "g_pause_modal", "g_quit_requested", "g_title_answer",
    "g_rollback_answer", "g_overwrite_answer", "g_screen_saver_was_on", "g_timer_period", "g_window_width",
    "g_window_height", "g_adjusted_rect", "g_repaint_disabled", "g_screen_saver_step_done", "g_windowed",
    "g_settings_display_mode", "g_fullscreen_request", "g_windowed_request", "g_mode_switch_pending",
    "g_fullscreen_settle_ticks", "g_windowed_settle_ticks", "g_frame_count", "g_frame_deadline",
    "g_system_data_loaded",
    // app_reset_given_state
    "g_save_record", "g_config_record", "g_system_record", "g_timer_service", "g_display_lock",
    "g_game_thread", "g_font_thread",
};
constexpr ProcessStateEntry kProcessNames[] = {
    {"start_font_thread()::joined_at_exit", "the exit handler that joins the glyph-cache thread: registered once"},
    {"std::__detail::__waiter_pool_base::_S_for(void const*)::__w",
     "the standard library's waiters of atomic waits: its own, holding no state of ours between waits"},
    {"kSubsystems", "the table of these resets: made at start-up, never changed"},
};

// What a run is given before it starts or leaves behind when it ends: the
// records (zeroed, as before any file is read), the timer service, the display
// lock and the threads of a run (ended by now, and joined).
void app_reset_given_state() {
    app_join_run_threads();
    if (g_display_lock != nullptr) plat_lock_destroy(g_display_lock);
    g_display_lock = nullptr;
    reset_to_first_start(g_save_record);
    reset_to_first_start(g_config_record);
    reset_to_first_start(g_system_record);
    app_use_timer_service(nullptr);
}

void app_reset_whole_state() {
    app_reset_given_state();
    app_reset_run_state();
}

const SubsystemState kSubsystems[] = {
    {"app", app_reset_whole_state, kResetNames, kProcessNames},
    snd_run_state(),
    gfx_run_state(),
    vm_run_state(),
    ui_run_state(),
    inp_run_state(),
    arc_run_state(),
};

}  // namespace

std::span<const SubsystemState> app_subsystem_states() { return kSubsystems; }

void app_reset_all_run_state() {
    for (const SubsystemState& subsystem : kSubsystems) subsystem.reset();
}
