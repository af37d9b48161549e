// The common platform library's process-wide state: what the backend's reset
// puts back, and what lives for the whole process and why.
#include "testing/plat_process_state.h"

namespace {
// Names of the state that the backend's reset puts back to its start values; unlike the entries
// below, they carry no reason.
constexpr const char* kResetNames[] = {
    "g_time_fixed", "g_fixed_time", "g_time_from_clock", "g_clock_start", "t_random_state",
};
// One reason shared by every mutex listed below.
constexpr const char* kLock = "a lock: it holds nothing between its uses";
// Each entry pairs a variable's qualified name with the reason it may keep its value from one run
// to the next. A function-local static is named with its enclosing function, and with that
// function's parameter types where the function is shown with them, as for the mixer's
// thread-local acc, which every mix fills with zeros before use. Most reasons are one of a few
// kinds: made or set once for the process, a lock, a value whose only job is uniqueness, or state
// each run sets itself before use.
constexpr PlatStateEntry kProcessNames[] = {
    {"font_probe_characters()::chars", "made on first use from a fixed text, never changed"},
    {"core::keep_iconv_converters_loaded()::once", "the text converters are opened once for the process"},
    {"core::keep_iconv_converters_loaded()::held",
     "the converters opened once, held so that their modules stay loaded for the process"},
    {"g_close_enabled", "the window's Close item: a run that greys it gives it back when it ends"},
    {"g_temp_sequence", "only makes the names of temporary files unique: any value serves"},
    {"g_folder_mutex", kLock},
    {"g_game_folder", "the reference to the game folder, made once; every run sets the folder it reads"},
    {"g_print_mutex", kLock},
    {"sound_mixer_mix(short*, unsigned int, unsigned int, unsigned int)::acc",
     "each mixing thread's scratch: written before every read"},
    {"g_mixer_mutex", kLock},
    {"g_buffers", "the reference to the mixer's buffer list, made once; a sound system gives its buffers back as it closes"},
    {"g_bodies_running", "the count of the program's threads still running: none between runs"},
    {"g_time_mutex", kLock},
    {"g_end_requested", "an end signal taken ends the process: nothing runs after it"},
    {"g_end_fd", "the pipe an end signal writes to, made once with the signals' handlers"},
    {"core::install_end_signals()::installed", "the end signals' handlers are installed once for the process"},
    {"g_display_lost", "a lost display ends the process: nothing runs after it"},
    {"g_display_lost_handler", "set once, before the first window, by the window backend"},
    {"core::report_first_present()::reported", "the first frame shown is reported once a process"},
    {"core::queue()::q", "the reference to the message queue, made once; the backend's reset empties the queue"},
    {"core::g_proc", "the window procedure: every run sets its own before its window shows"},
    {"core::g_window_thread", "the window thread: every run's sets itself as it starts"},
    {"core::g_waiting_for_thread", "set only while the window thread waits for another: never between runs"},
    {"core::timers()::t", "the reference to the window timers, made once; the backend's reset kills every timer"},
    {"soft::g_config", "the device's test settings: a test that wants others sets them before its run"},
    {"soft::g_config_mutex", kLock},
    {"soft::g_fast_rectangles", "a switch of the benchmarks' reference runs; the tests never change it"},
    {"soft::kAlpha4", "a constant made at start-up (a vector register's value)"},
    {"soft::g_avx2_supported", "what the processor can do, read at start-up"},
    {"soft::g_span_level", "the span code chosen for the processor at start-up; a test that picks another puts it back"},
    {"g_generation", "only makes the textures' identities unique: any value serves"},
    {"fontconfig_ready()::initialised", "fontconfig is set up once for the process"},
    {"g_fc_released", "fontconfig is released once, at the process end"},
    {"g_fc_mutex", kLock},
};
}  // namespace

// Returns the list under the name "platform", with the reset names, an empty list in the third
// place and the process-wide entries.
PlatStateList plat_common_state() { return {"platform", kResetNames, {}, kProcessNames}; }
