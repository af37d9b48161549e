// The headless sound device: mixes as the virtual clock advances and keeps the
// whole mix; the servicing thread runs in step with the clock so every run
// produces the same sound.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "common/plat_sound_mixer.h"
#include "common/sound_failure_line.h"
#include "headless_state.h"
#include "plat_file.h"
#include "testing/plat_headless.h"
#include "plat_sound.h"
#include "plat_thread.h"

namespace {
constexpr u32 kRate = 44100;
constexpr u32 kChannels = 2;
constexpr char kDeviceName[] = "headless sound device";  // in the line that says why there is no sound

// Per device: reset when the device is released or the backend reconfigured.
std::mutex g_mutex;
std::condition_variable g_changed;
bool g_created = false;
bool g_format_refused = false;  // the device refuses every primary format
bool g_started = false;
u64 g_advanced_ms = 0;      // virtual milliseconds mixed since the start
u64 g_frames_mixed = 0;
std::vector<s16> g_capture;  // every mixed frame of the run, interleaved stereo

// The servicing thread's step with the clock: the clock thread raises wake_gen
// and waits until a cycle that began after it (served_gen) is complete. Both
// sides spin briefly before blocking, since a step comes every virtual millisecond.
std::atomic<bool> g_service_active{false};
std::thread::id g_service_thread;  // guarded by g_mutex
std::atomic<u64> g_wake_gen{0};
std::atomic<u64> g_served_gen{0};
u64 g_started_gen = 0;  // the servicing thread's own

// A stuck or ended servicing thread never stops the clock for long.
constexpr auto kServiceWait = std::chrono::seconds(2);
// An idle servicing thread also runs now and then in real time (a cycle at an
// unchanged clock changes nothing), so it notices when it is told to end.
constexpr auto kIdleCycle = std::chrono::milliseconds(50);
constexpr int kSpins = 4000;

// Spins, then blocks on g_changed, until done() holds or the time-out passes.
template <class Done, class Duration>
void wait_until(Done done, Duration timeout) {
    for (int i = 0; i < kSpins; ++i) {
        if (done()) return;
        if (i % 64 == 63) std::this_thread::yield();
    }
    std::unique_lock<std::mutex> hold(g_mutex);
    g_changed.wait_for(hold, timeout, done);
}

void wake_others() {
    { std::lock_guard<std::mutex> hold(g_mutex); }
    g_changed.notify_all();
}

bool g_capturing = true;

void mix_to(u64 target_frames) {
    if (target_frames <= g_frames_mixed) return;
    u32 count = static_cast<u32>(target_frames - g_frames_mixed);
    thread_local std::vector<s16> scratch;
    size_t at = g_capturing ? g_capture.size() : 0;
    std::vector<s16>& out = g_capturing ? g_capture : scratch;
    out.resize(at + static_cast<size_t>(count) * kChannels);
    sound_mixer_mix(&out[at], count, kRate, kChannels);
    g_frames_mixed = target_frames;
}
}  // namespace

namespace headless {

void sound_clock_step(u32 ms) {
    {
        std::lock_guard<std::mutex> hold(g_mutex);
        if (ms != 0 && g_started) {
            g_advanced_ms += ms;
            mix_to(g_advanced_ms * kRate / 1000);
        }
    }
    if (!g_service_active.load() || (ms != 0 && !sound_mixer_streaming())) return;
    u64 gen = g_wake_gen.fetch_add(1) + 1;
    wake_others();
    wait_until([gen] { return g_served_gen.load() >= gen || !g_service_active.load(); }, kServiceWait);
}

bool sound_service_sleep() {
    if (!g_service_active.load()) return false;
    {
        std::lock_guard<std::mutex> hold(g_mutex);
        if (std::this_thread::get_id() != g_service_thread) return false;
    }
    g_served_gen.store(g_started_gen);
    wake_others();
    wait_until([] { return g_wake_gen.load() != g_started_gen || !g_service_active.load(); }, kIdleCycle);
    g_started_gen = g_wake_gen.load();
    return true;
}

void sound_reset() {
    bool capture;
    {
        auto& s = state();
        std::lock_guard<std::mutex> hold(s.mutex);
        capture = s.config.capture_sound;
    }
    std::lock_guard<std::mutex> hold(g_mutex);
    g_capturing = capture;
    g_advanced_ms = 0;
    g_frames_mixed = 0;
    g_capture.clear();
}

}  // namespace headless

// Says why there is no sound in the same line as the real device does.
bool plat_sound_create() {
    bool available, refuses;
    {
        auto& s = headless::state();
        std::lock_guard<std::mutex> hold(s.mutex);
        available = s.config.sound_device;
        refuses = s.config.sound_format_refused;
    }
    if (!available) sound_report_failure(kNoDefaultSoundDevice, kDeviceName, "there is none in this run");
    std::lock_guard<std::mutex> hold(g_mutex);
    g_created = available;
    g_format_refused = refuses;
    return available;
}

bool plat_sound_get_caps(PlatSoundCaps* caps) {
    if (caps == nullptr || !g_created) return false;
    *caps = sound_mixer_caps();
    return true;
}

bool plat_sound_set_primary_format(const PlatSoundFormat& format) {
    if (!g_created || (format.channels != 1 && format.channels != 2) || (format.bits != 8 && format.bits != 16))
        return false;
    if (!g_format_refused) return true;
    sound_report_failure(sound_format_refused(format.rate, format.channels), kDeviceName,
                         "this run's device refuses every format");
    return false;
}

bool plat_sound_start() {
    std::lock_guard<std::mutex> hold(g_mutex);
    if (!g_created) return false;
    g_started = true;
    return true;
}

void plat_sound_release() {
    std::lock_guard<std::mutex> hold(g_mutex);
    g_created = false;
    g_started = false;
}

void plat_sound_enter_service_thread() {
    std::lock_guard<std::mutex> hold(g_mutex);
    g_service_thread = std::this_thread::get_id();
    g_started_gen = g_wake_gen.load();
    g_served_gen.store(g_started_gen);
    g_service_active.store(true);
}

void plat_sound_leave_service_thread() {
    {
        std::lock_guard<std::mutex> hold(g_mutex);
        if (g_service_thread != std::this_thread::get_id()) return;
        g_service_active.store(false);
        g_service_thread = std::thread::id{};
    }
    g_changed.notify_all();
}

// The servicing thread keeps its one step per virtual millisecond: every run mixes the same.
void plat_sound_service_rest(u32) { plat_sleep_ms(1); }
// A poster's own yields let the servicing thread run (see plat_sleep_ms).
void plat_sound_service_wake() {}

std::vector<s16> headless_sound_capture() {
    std::lock_guard<std::mutex> hold(g_mutex);
    return g_capture;
}

namespace {
void put32(std::vector<u8>& out, u32 v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(v >> (8 * i)));
}
void put16(std::vector<u8>& out, u16 v) {
    out.push_back(static_cast<u8>(v));
    out.push_back(static_cast<u8>(v >> 8));
}
}  // namespace

std::vector<u8> headless_wav_bytes(const std::vector<s16>& samples) {
    std::vector<u8> out;
    u32 data_size = static_cast<u32>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put32(out, 36 + data_size);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, kChannels);
    put32(out, kRate);
    put32(out, kRate * kChannels * 2);
    put16(out, kChannels * 2);
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, data_size);
    size_t at = out.size();
    out.resize(at + data_size);
    for (size_t i = 0; i < samples.size(); ++i) {
        out[at + 2 * i] = static_cast<u8>(samples[i]);
        out[at + 2 * i + 1] = static_cast<u8>(static_cast<u16>(samples[i]) >> 8);
    }
    return out;
}

bool headless_sound_write_wav(const std::string& path) {
    std::vector<u8> bytes = headless_wav_bytes(headless_sound_capture());
    return plat_write_all(path, bytes.data(), bytes.size());
}
