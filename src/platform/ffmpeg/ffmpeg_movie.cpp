// The movie player: a decode thread filling a queue of frames and a sound
// FIFO; the game thread's poll feeds the sound buffer and presents the frame
// that the audio clock has reached.
//
// The poll waits for the decoder whenever it needs a frame or sound that is
// not decoded yet (decoding runs many times faster than real time), so the
// frames shown depend only on the clocks: on the headless backend a run is
// the same every time.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "ffmpeg_decoder.h"
#include "plat_movie.h"
#include "plat_sound.h"
#include "plat_thread.h"
#include "plat_window.h"

namespace {

constexpr size_t kMaxQueuedFrames = 24;
constexpr size_t kMaxQueuedAudioFrames = kMovieAudioRate * 4;  // 4 s of sound
constexpr u32 kRingFrames = kMovieAudioRate;                    // 1 s sound buffer
constexpr u32 kLeadFrames = kMovieAudioRate * 3 / 10;           // kept written ahead of the cursor
constexpr u32 kBytesPerFrame = 4;
constexpr u32 kStallMs = 1000;  // an audio clock that stands this long gives way to the millisecond clock

// What the decode thread waits for, when it waits.
enum class DecoderWait { none, frame_room, audio_room };

struct QueuedFrame {
    std::vector<u32> argb;
    double pts_s;
};

}  // namespace

struct PlatMovie {
    MovieDecoder* decoder = nullptr;
    double fps = 25;
    double duration_s = 0;

    // Shared with the decode thread, under mutex.
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<QueuedFrame> frames;
    std::deque<s16> audio;  // interleaved stereo
    bool decoder_done = false;
    bool decoder_failed = false;
    DecoderWait decoder_wait = DecoderWait::none;
    bool stop = false;
    u64 audio_decoded = 0;  // stereo frames
    u32 frames_decoded = 0;
    u32 frames_presented = 0;
    std::thread thread;

    // Game thread.
    bool started = false;
    PlatSoundBuffer* sound = nullptr;
    u64 written = 0;  // stereo frames written into the ring (sound and trailing silence)
    u64 played = 0;   // stereo frames the cursor has passed
    u32 last_cursor = 0;
    u32 start_ms = 0;
    bool time_clock = true;   // clocked by the millisecond clock
    double time_origin_s = 0; // clock value when the millisecond clock took over
    u32 last_advance_ms = 0;
    double last_pts_s = -1;

    // Shown frame, also read by the window thread's repaint.
    std::mutex shown_mutex;
    std::vector<u32> shown;
};

namespace {

void decode_thread(PlatMovie* m) {
    MovieDecoderSinks sinks;
    sinks.video = [m](const u32* argb, double pts) {
        std::unique_lock<std::mutex> hold(m->mutex);
        m->decoder_wait = DecoderWait::frame_room;
        m->changed.notify_all();
        m->changed.wait(hold, [m] { return m->stop || m->frames.size() < kMaxQueuedFrames; });
        m->decoder_wait = DecoderWait::none;
        if (m->stop) return;
        m->frames.push_back({std::vector<u32>(argb, argb + kMovieWidth * kMovieHeight), pts});
        ++m->frames_decoded;
        m->changed.notify_all();
    };
    sinks.audio = [m](const s16* stereo, int count) {
        std::unique_lock<std::mutex> hold(m->mutex);
        if (m->sound == nullptr) {  // played silent: the sound is only counted
            m->audio_decoded += static_cast<u64>(count);
            return;
        }
        m->decoder_wait = DecoderWait::audio_room;
        m->changed.notify_all();
        m->changed.wait(hold, [m] { return m->stop || m->audio.size() / 2 < kMaxQueuedAudioFrames; });
        m->decoder_wait = DecoderWait::none;
        if (m->stop) return;
        m->audio.insert(m->audio.end(), stereo, stereo + static_cast<size_t>(count) * 2);
        m->audio_decoded += static_cast<u64>(count);
        m->changed.notify_all();
    };
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(m->mutex);
            if (m->stop) break;
        }
        MovieDecodeStep step = movie_decoder_step(m->decoder, sinks);
        if (step == MovieDecodeStep::more) continue;
        std::lock_guard<std::mutex> hold(m->mutex);
        m->decoder_done = true;
        m->decoder_failed = step == MovieDecodeStep::error;
        m->changed.notify_all();
        break;
    }
}

// Whether the decoder is held up by a full queue. A queue that has room again
// does not count even before the decoder has woken to see it: what it decodes
// next must not depend on how soon the thread is scheduled.
bool decoder_blocked(const PlatMovie* m) {
    switch (m->decoder_wait) {
        case DecoderWait::frame_room: return m->frames.size() >= kMaxQueuedFrames;
        case DecoderWait::audio_room: return m->audio.size() / 2 >= kMaxQueuedAudioFrames;
        case DecoderWait::none: return false;
    }
    return false;
}

// Waits until ready() holds, the decoder has finished, or it is held up by a full queue.
template <typename Ready>
void wait_for_decoder(PlatMovie* m, std::unique_lock<std::mutex>& hold, Ready ready) {
    m->changed.wait(hold, [&] { return ready() || m->decoder_done || decoder_blocked(m) || m->stop; });
}

// Writes count stereo frames (from the FIFO, or silence when null) at the ring's write position.
bool write_ring(PlatMovie* m, const std::deque<s16>* source, u32 count) {
    u32 offset = static_cast<u32>(m->written % kRingFrames) * kBytesPerFrame;
    void* r1 = nullptr;
    void* r2 = nullptr;
    u32 s1 = 0, s2 = 0;
    if (!plat_sound_buffer_lock(m->sound, offset, count * kBytesPerFrame, &r1, &s1, &r2, &s2)) return false;
    auto fill = [&](void* region, u32 bytes, size_t from) {
        s16* out = static_cast<s16*>(region);
        for (u32 i = 0; i < bytes / 2; ++i) out[i] = source != nullptr ? (*source)[from + i] : 0;
    };
    fill(r1, s1, 0);
    fill(r2, s2, s1 / 2);
    plat_sound_buffer_unlock(m->sound, r1, s1, r2, s2);
    m->written += count;
    return true;
}

// A cursor that has run past what was written (the game thread held up for
// longer than the lead) has played stale sound there: what was due meanwhile is
// dropped, and writing goes on from the cursor, never more than the ring holds.
void catch_up_with_cursor(PlatMovie* m) {
    if (m->written >= m->played) return;
    u64 late = m->played - m->written;
    size_t drop = static_cast<size_t>(std::min<u64>(m->audio.size() / 2, late));
    m->audio.erase(m->audio.begin(), m->audio.begin() + static_cast<long>(drop) * 2);
    m->written = m->played;
    m->changed.notify_all();
}

// Keeps the ring written kLeadFrames ahead of the cursor.
void feed_sound(PlatMovie* m, std::unique_lock<std::mutex>& hold) {
    if (m->sound == nullptr) return;
    catch_up_with_cursor(m);
    u64 target = m->played + kLeadFrames;
    while (m->written < target) {
        u32 want = static_cast<u32>(target - m->written);
        wait_for_decoder(m, hold, [&] { return m->audio.size() / 2 >= want; });
        u32 have = static_cast<u32>(std::min<size_t>(m->audio.size() / 2, want));
        if (have > 0) {
            if (!write_ring(m, &m->audio, have)) break;
            m->audio.erase(m->audio.begin(), m->audio.begin() + static_cast<long>(have) * 2);
            m->changed.notify_all();
        } else if (m->decoder_done || m->stop) {
            if (!write_ring(m, nullptr, want)) break;  // silence after the end
        } else {
            break;  // the decoder waits for room in the frame queue: go on next poll
        }
    }
}

// Playback time in seconds.
double clock_s(PlatMovie* m) {
    u32 now = plat_time_ms();
    if (!m->time_clock) {
        u32 cursor = 0;
        if (plat_sound_buffer_get_position(m->sound, &cursor)) {
            u32 ring_bytes = kRingFrames * kBytesPerFrame;
            u32 moved = (cursor + ring_bytes - m->last_cursor) % ring_bytes;
            m->last_cursor = cursor;
            if (moved != 0) {
                m->played += moved / kBytesPerFrame;
                m->last_advance_ms = now;
            }
        }
        double audio_s = static_cast<double>(m->played) / kMovieAudioRate;
        if (now - m->last_advance_ms < kStallMs) return audio_s;
        // The sound output stands still: the millisecond clock takes over.
        m->time_clock = true;
        m->time_origin_s = audio_s;
        m->start_ms = now;
    }
    return m->time_origin_s + (now - m->start_ms) / 1000.0;
}

void present(PlatMovie* m, std::vector<u32>&& argb) {
    std::lock_guard<std::mutex> hold(m->shown_mutex);
    m->shown = std::move(argb);
    plat_present_frame(m->shown.data());
    std::lock_guard<std::mutex> count(m->mutex);
    ++m->frames_presented;
}

}  // namespace

PlatMovie* plat_movie_open(const char* path) {
    MovieDecoder* decoder = movie_decoder_open(path);
    if (decoder == nullptr) return nullptr;
    auto* m = new PlatMovie;
    m->decoder = decoder;
    m->fps = movie_decoder_fps(decoder);
    m->duration_s = movie_decoder_duration(decoder);
    return m;
}

bool plat_movie_start(PlatMovie* m, s32 volume, bool with_sound) {
    if (m == nullptr || m->started) return false;
    m->started = true;
    if (with_sound && movie_decoder_has_audio(m->decoder)) {
        PlatSoundFormat format;
        format.channels = 2;
        format.rate = kMovieAudioRate;
        format.bits = 16;
        m->sound = plat_sound_buffer_create(format, kRingFrames * kBytesPerFrame);
    }
    m->thread = std::thread(decode_thread, m);
    m->start_ms = m->last_advance_ms = plat_time_ms();
    if (m->sound != nullptr) {
        plat_sound_buffer_set_volume(m->sound, volume);
        std::unique_lock<std::mutex> hold(m->mutex);
        feed_sound(m, hold);
        hold.unlock();
        m->time_clock = !plat_sound_buffer_play(m->sound, true);
    }
    return true;
}

PlatMovieEvent plat_movie_poll(PlatMovie* m) {
    if (m == nullptr || !m->started) return PlatMovieEvent::error;
    double now = clock_s(m);
    std::unique_lock<std::mutex> hold(m->mutex);
    feed_sound(m, hold);
    // The newest frame the clock has reached; those it passed are dropped.
    std::vector<u32> due;
    bool have_due = false;
    for (;;) {
        wait_for_decoder(m, hold, [m] { return !m->frames.empty(); });
        if (m->frames.empty() || m->frames.front().pts_s > now) break;
        due = std::move(m->frames.front().argb);
        m->last_pts_s = m->frames.front().pts_s;
        have_due = true;
        m->frames.pop_front();
        m->changed.notify_all();
    }
    bool failed = m->decoder_failed;
    bool finished = m->decoder_done && m->frames.empty() && m->audio.empty();
    u64 audio_decoded = m->audio_decoded;
    hold.unlock();
    if (have_due) present(m, std::move(due));
    if (failed) return PlatMovieEvent::error;
    if (!finished) return PlatMovieEvent::none;
    // The last frame stays one frame's time; the sound plays to its end.
    double end_s = m->last_pts_s + 1.0 / m->fps;
    if (m->sound != nullptr) end_s = std::max(end_s, static_cast<double>(audio_decoded) / kMovieAudioRate);
    return now >= end_s ? PlatMovieEvent::complete : PlatMovieEvent::none;
}

void plat_movie_repaint(PlatMovie* m) {
    if (m == nullptr) return;
    std::lock_guard<std::mutex> hold(m->shown_mutex);
    if (!m->shown.empty()) plat_present_frame(m->shown.data());
}

void plat_movie_close(PlatMovie* m) {
    if (m == nullptr) return;
    {
        std::lock_guard<std::mutex> hold(m->mutex);
        m->stop = true;
        m->changed.notify_all();
    }
    if (m->thread.joinable()) m->thread.join();
    if (m->sound != nullptr) plat_sound_buffer_release(m->sound);
    movie_decoder_close(m->decoder);
    delete m;
}

PlatMovieStats plat_movie_stats(const PlatMovie* m) {
    PlatMovieStats stats;
    if (m == nullptr) return stats;
    std::lock_guard<std::mutex> hold(m->mutex);
    stats.frames_decoded = m->frames_decoded;
    stats.frames_presented = m->frames_presented;
    stats.audio_frames = m->audio_decoded;
    stats.fps = m->fps;
    stats.duration_s = m->duration_s;
    return stats;
}

bool plat_movie_decode_all(const char* path, PlatMovieStats* stats) {
    MovieDecoder* decoder = movie_decoder_open(path);
    if (decoder == nullptr) return false;
    PlatMovieStats counted;
    MovieDecoderSinks sinks;
    sinks.video = [&counted](const u32*, double) { ++counted.frames_decoded; };
    sinks.audio = [&counted](const s16*, int frames) { counted.audio_frames += static_cast<u64>(frames); };
    MovieDecodeStep step;
    while ((step = movie_decoder_step(decoder, sinks)) == MovieDecodeStep::more) {
    }
    counted.fps = movie_decoder_fps(decoder);
    counted.duration_s = movie_decoder_duration(decoder);
    movie_decoder_close(decoder);
    if (stats != nullptr) *stats = counted;
    return step == MovieDecodeStep::end;
}
