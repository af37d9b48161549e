// Streaming sound buffers and the software mixer that plays them.
#include "plat_sound_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "plat_thread.h"

namespace {
// Each buffer holds at most this many notification marks; plat_sound_buffer_set_notifications
// refuses more.
constexpr u32 kMaxNotifications = 16;
}

// One buffer of 16-bit PCM. The mixer plays data while a lock hands out scratch, so writes reach
// playback only at unlock; the fields are read and changed under g_mixer_mutex.
struct PlatSoundBuffer {
    PlatSoundFormat format;
    u32 size = 0;           // bytes
    u32 block = 0;          // bytes per frame
    u32 frames = 0;         // size / block
    std::vector<u8> data;   // the PCM the mixer reads
    std::vector<u8> scratch;  // what a lock hands out; copied into data at unlock
    bool locked = false;
    // Byte offset and length of the current lock, which unlock uses to copy scratch back, wrapping
    // past the end as the lock did.
    u32 lock_offset = 0;
    u32 lock_size = 0;
    bool playing = false;
    bool looping = false;
    u32 pos = 0;            // frame index of the play cursor
    u32 phase = 0;          // fraction of a frame past pos (1/2^32 units)
    s32 volume = 0;         // hundredths of a decibel
    s32 pan = 0;
    float gain = 1.0f;
    u32 notify_count = 0;
    u32 notify_frame[kMaxNotifications] = {};  // 0 stands for the wrap to the start
    PlatEvent* notify_event[kMaxNotifications] = {};
};

namespace {
// Guards the buffer list and every buffer's state; the mixer holds it while mixing,
// so a release waits for the mix in progress.
std::mutex g_mixer_mutex;
// Left to the process end: the output's own thread may still mix while the program ends.
std::vector<PlatSoundBuffer*>& g_buffers = *new std::vector<PlatSoundBuffer*>;

// Copies the two bytes with memcpy, so the sample needs no alignment; channel 1 is the second
// sample of a stereo frame.
s16 sample_at(const PlatSoundBuffer& b, u32 frame, u32 channel) {
    s16 v;
    std::memcpy(&v, &b.data[static_cast<size_t>(frame) * b.block + channel * 2u], 2);
    return v;
}

// Starting play exactly at the start sets the events whose mark is the wrap, since no cursor move
// passes frame 0 before the first wrap.
void notify_at_start(PlatSoundBuffer& b) {
    if (b.pos != 0 || b.phase != 0) return;
    for (u32 i = 0; i < b.notify_count; ++i)
        if (b.notify_frame[i] == 0) plat_event_set(b.notify_event[i]);
}

// Moves the cursor by advance frames, setting the notifications it passes.
void advance_cursor(PlatSoundBuffer& b, u32 advance) {
    u32 from = b.pos;
    u32 to = from + advance;
    for (u32 i = 0; i < b.notify_count; ++i) {
        // A wrap mark counts as frames, so it fires when the cursor reaches or passes the end:
        // with frames 1000, pos 999 and advance 1, to is 1000 and the event is set.
        u32 mark = b.notify_frame[i] == 0 ? b.frames : b.notify_frame[i];
        if (from < mark && mark <= to) plat_event_set(b.notify_event[i]);
    }
    // A looping buffer keeps the remainder; a one-shot buffer stops and rewinds to frame 0 with no
    // fraction left.
    if (to >= b.frames) {
        if (b.looping) {
            to %= b.frames;
        } else {
            to = 0;
            b.phase = 0;
            b.playing = false;
        }
    }
    b.pos = to;
}

void mix_buffer(PlatSoundBuffer& b, float* acc, u32 frames, u32 rate, u32 channels) {
    // The cursor step per output frame in 32.32 fixed point: a 22050 Hz buffer mixed at 44100 Hz
    // gives 2^31, half a frame, so the cursor moves one frame every second output frame.
    const u64 step = (static_cast<u64>(b.format.rate) << 32) / rate;
    const bool stereo = b.format.channels == 2;
    for (u32 f = 0; f < frames && b.playing; ++f) {
        // The frame to blend toward; at the end of a one-shot buffer it is the frame itself, and
        // for a looping buffer it is frame 0.
        u32 next = b.pos + 1 < b.frames ? b.pos + 1 : (b.looping ? 0 : b.pos);
        float t = static_cast<float>(b.phase) * (1.0f / 4294967296.0f);
        float left = sample_at(b, b.pos, 0);
        float right = stereo ? sample_at(b, b.pos, 1) : left;
        // At phase 0 the sample is used as is; otherwise it is linearly blended with the next
        // frame by the phase fraction.
        if (b.phase != 0) {
            float left2 = sample_at(b, next, 0);
            float right2 = stereo ? sample_at(b, next, 1) : left2;
            left += (left2 - left) * t;
            right += (right2 - right) * t;
        }
        if (channels == 2) {
            acc[f * 2] += left * b.gain;
            acc[f * 2 + 1] += right * b.gain;
        } else {
            acc[f] += (left + right) * 0.5f * b.gain;
        }
        // The low 32 bits of the sum stay as the new fraction; the high bits are the whole frames
        // to move.
        u64 moved = static_cast<u64>(b.phase) + step;
        b.phase = static_cast<u32>(moved);
        u32 advance = static_cast<u32>(moved >> 32);
        if (advance != 0) advance_cursor(b, advance);
    }
}

bool valid_format(const PlatSoundFormat& f) {
    return (f.channels == 1 || f.channels == 2) && f.bits == 16 && f.rate >= 1000 && f.rate <= 200000;
}

bool known(PlatSoundBuffer* b) { return b != nullptr; }
}  // namespace

void sound_mixer_mix(s16* out, u32 frames, u32 rate, u32 channels) {
    // Per-thread scratch, zeroed to frames times channels floats on every call, so two mixing
    // threads never share one.
    thread_local std::vector<float> acc;
    acc.assign(static_cast<size_t>(frames) * channels, 0.0f);
    {
        std::lock_guard<std::mutex> hold(g_mixer_mutex);
        for (PlatSoundBuffer* b : g_buffers)
            if (b->playing) mix_buffer(*b, acc.data(), frames, rate, channels);
    }
    // Sums of several buffers can pass the 16-bit range and are clamped, not wrapped.
    for (size_t i = 0; i < acc.size(); ++i)
        out[i] = static_cast<s16>(std::clamp(acc[i], -32768.0f, 32767.0f));
}

bool sound_mixer_streaming() {
    std::lock_guard<std::mutex> hold(g_mixer_mutex);
    for (PlatSoundBuffer* b : g_buffers)
        if (b->playing && b->notify_count != 0) return true;
    return false;
}

PlatSoundBuffer* plat_sound_buffer_create(const PlatSoundFormat& format, u32 size) {
    if (!valid_format(format)) return nullptr;
    u32 block = format.channels * 2;
    // The size must be a non-zero whole number of frames and at most 64 MiB; the data starts as
    // silence.
    if (size == 0 || size % block != 0 || size > (64u << 20)) return nullptr;
    auto* b = new PlatSoundBuffer;
    b->format = format;
    b->size = size;
    b->block = block;
    b->frames = size / block;
    b->data.assign(size, 0);
    std::lock_guard<std::mutex> hold(g_mixer_mutex);
    g_buffers.push_back(b);
    return b;
}

void plat_sound_buffer_release(PlatSoundBuffer* buffer) {
    if (buffer == nullptr) return;
    {
        std::lock_guard<std::mutex> hold(g_mixer_mutex);
        // Once the buffer is out of the list under the lock, no mix can reach it, so it is deleted
        // afterwards.
        g_buffers.erase(std::remove(g_buffers.begin(), g_buffers.end(), buffer), g_buffers.end());
    }
    delete buffer;
}

bool plat_sound_buffer_lock(PlatSoundBuffer* b, u32 offset, u32 size, void** region1, u32* size1, void** region2,
                            u32* size2) {
    if (!known(b) || region1 == nullptr || size1 == nullptr) return false;
    std::lock_guard<std::mutex> hold(g_mixer_mutex);
    // A second lock before unlock is refused, as is a start past the end or a size larger than the
    // whole buffer.
    if (b->locked || offset >= b->size || size == 0 || size > b->size) return false;
    b->scratch.resize(size);
    std::memcpy(b->scratch.data(), &b->data[offset], std::min(size, b->size - offset));
    // A lock running past the end wraps to the start: buffer size 8000, offset 6000 and lock size
    // 4000 give a first region of 2000 bytes and a second of 2000 from the buffer's start, both
    // inside scratch.
    if (size > b->size - offset) std::memcpy(&b->scratch[b->size - offset], b->data.data(), size - (b->size - offset));
    b->locked = true;
    b->lock_offset = offset;
    b->lock_size = size;
    u32 first = std::min(size, b->size - offset);
    *region1 = b->scratch.data();
    *size1 = first;
    if (region2 != nullptr) *region2 = first < size ? b->scratch.data() + first : nullptr;
    if (size2 != nullptr) *size2 = size - first;
    return true;
}

// The pointers and sizes passed in are not read; the whole locked range is copied back from
// scratch.
bool plat_sound_buffer_unlock(PlatSoundBuffer* b, void*, u32, void*, u32) {
    if (!known(b)) return false;
    std::lock_guard<std::mutex> hold(g_mixer_mutex);
    if (!b->locked) return false;
    u32 first = std::min(b->lock_size, b->size - b->lock_offset);
    std::memcpy(&b->data[b->lock_offset], b->scratch.data(), first);
    if (first < b->lock_size) std::memcpy(b->data.data(), &b->scratch[first], b->lock_size - first);
    b->locked = false;
    return true;
}

bool plat_sound_buffer_play(PlatSoundBuffer* b, bool looping) {
    if (!known(b)) return false;
    std::lock_guard<std::mutex> hold(g_mixer_mutex);
    b->looping = looping;
    // Play on a buffer already playing only changes looping; the cursor stays where it is.
    if (!b->playing) {
        b->playing = true;
        notify_at_start(*b);
    }
    return true;
}

bool plat_sound_buffer_stop(PlatSoundBuffer* b) {
    if (!known(b)) return false;
    std::lock_guard<std::mutex> hold(g_mixer_mutex);
    b->playing = false;
    return true;
}

bool plat_sound_buffer_set_position(PlatSoundBuffer* b, u32 offset) {
    if (!known(b)) return false;
    std::lock_guard<std::mutex> hold(g_mixer_mutex);
    if (offset >= b->size) return false;
    // The byte offset is rounded down to a whole frame, and the fraction is cleared.
    b->pos = offset / b->block;
    b->phase = 0;
    return true;
}

bool plat_sound_buffer_get_position(PlatSoundBuffer* b, u32* play_cursor) {
    if (!known(b) || play_cursor == nullptr) return false;
    std::lock_guard<std::mutex> hold(g_mixer_mutex);
    *play_cursor = b->pos * b->block;
    return true;
}

bool plat_sound_buffer_is_playing(PlatSoundBuffer* b) {
    if (!known(b)) return false;
    std::lock_guard<std::mutex> hold(g_mixer_mutex);
    return b->playing;
}

bool plat_sound_buffer_set_volume(PlatSoundBuffer* b, s32 volume) {
    if (!known(b)) return false;
    volume = std::clamp(volume, plat_sound_volume_min, plat_sound_volume_max);
    std::lock_guard<std::mutex> hold(g_mixer_mutex);
    b->volume = volume;
    // Volume is in hundredths of a decibel, so gain is 10 to the power volume/2000: -600 gives
    // about 0.50. The minimum means silence.
    b->gain = volume <= plat_sound_volume_min ? 0.0f : std::pow(10.0f, static_cast<float>(volume) / 2000.0f);
    return true;
}

bool plat_sound_buffer_set_pan(PlatSoundBuffer* b, s32 pan) {
    if (!known(b)) return false;
    std::lock_guard<std::mutex> hold(g_mixer_mutex);
    b->pan = std::clamp(pan, -10000, 10000);
    return true;
}

bool plat_sound_buffer_set_notifications(PlatSoundBuffer* b, u32 count, const u32* offsets,
                                         PlatEvent* const* events) {
    if (!known(b) || count > kMaxNotifications || (count != 0 && (offsets == nullptr || events == nullptr)))
        return false;
    std::lock_guard<std::mutex> hold(g_mixer_mutex);
    // Marks cannot change during play; all of them are checked before any is stored, so a refused
    // call keeps the old set.
    if (b->playing) return false;
    for (u32 i = 0; i < count; ++i)
        if (offsets[i] >= b->size || events[i] == nullptr) return false;
    b->notify_count = count;
    for (u32 i = 0; i < count; ++i) {
        // Byte offsets are rounded down to frames, so any offset inside the first frame becomes
        // the wrap mark.
        b->notify_frame[i] = offsets[i] / b->block;
        b->notify_event[i] = events[i];
    }
    return true;
}

PlatSoundCaps sound_mixer_caps() {
    PlatSoundCaps caps;
    caps.max_secondary_rate = 192000;
    caps.primary_16bit = true;
    caps.primary_8bit = true;
    caps.primary_stereo = true;
    caps.primary_mono = true;
    return caps;
}
