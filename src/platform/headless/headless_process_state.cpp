// The headless backend's process-wide state: what headless_configure puts
// back, and what lives for the whole process and why.
#include "testing/plat_headless.h"
#include "testing/plat_process_state.h"

namespace {
// State that headless_configure puts back through sound_reset, which zeroes the two counters and
// sets g_capturing from the configuration.
constexpr const char* kResetNames[] = {"g_capturing", "g_advanced_ms", "g_frames_mixed"};
// g_capture is listed with a test of its contents: after a reset, headless_sound_capture returns
// an empty vector.
constexpr PlatStateContents kResetContents[] = {
    {"g_capture", [] { return headless_sound_capture().empty(); }},
};
// Shared reason text, used for both mutexes listed below.
constexpr const char* kLock = "a lock: it holds nothing between its uses";
constexpr const char* kServiceHandshake =
    "the sound service's handshake: counted on, compared only with its own earlier counts";
// Each entry pairs a name that lives for the whole process with the reason it needs no reset
// between runs.
constexpr PlatStateEntry kProcessNames[] = {
    {"g_virtual_ms", "the virtual clock runs on through the process as a real one does; a test that needs a "
                     "time sets it"},
    {"g_clock_thread", "the thread whose sleeps move the clock: every run's sets itself"},
    {"g_dump_mutex", kLock},
    {"g_dumps", "the frames a run dumps: set by every run that dumps frames"},
    {"g_written", "which of the dumps were written: set with the dumps"},
    {"g_presented", "the frames presented since the dumps were set: counted from their setting"},
    {"headless::state()::s", "the reference to the backend's state, made once; headless_configure puts back what it holds"},
    {"g_mutex", kLock},
    {"g_changed", "a condition waited on under the lock: it holds nothing between its uses"},
    {"g_service_active", "set only while a run's sound service runs: never between runs"},
    {"g_service_thread", "the thread that serves the sound: every run's sets itself"},
    {"g_started_gen", kServiceHandshake},
    {"g_served_gen", kServiceHandshake},
    {"g_wake_gen", kServiceHandshake},
    {"g_created", "set by every sound system's creation"},
    {"g_format_refused", "set by every sound system's creation"},
    {"g_started", "set while a primary buffer plays: a sound system stops it as it closes"},
    {"mix_to(unsigned long)::scratch", "each mixing thread's scratch: written before every read"},
};
}  // namespace

// The arrays are constexpr at namespace scope, so what the returned list refers to lasts the whole
// process.
PlatStateList headless_state() { return {"headless", kResetNames, kResetContents, kProcessNames}; }
