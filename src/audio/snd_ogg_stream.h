// OggStream: one Ogg Vorbis file held in memory, played through a streaming
// sound buffer of two halves that the sound worker refills as they finish.
#pragma once

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <atomic>

#include "plat_sound.h"
#include "plat_thread.h"

constexpr u32 kOggPieceSize = 4096;       // file bytes handed to the sync layer at a time
constexpr u32 kOggDefaultHalfSize = 65536;

// The play, loop and end positions are absolute byte counts since play started,
// so a loop restart never moves them backwards and a cleared loop flag lets the
// last pass play to its true end.
class OggStream {
public:
    OggStream();
    ~OggStream();
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    u8* staging;            // decoded PCM waiting for the sound buffer (staging_size bytes)
    u32 pending;            // bytes waiting in staging from read_offset
    u32 read_offset;        // 0 whenever pending is 0
    u32 staging_size;       // 16 × half_size
    u32 source_pos;         // file bytes handed to the sync layer
    u32 source_size;        // file size in bytes
    u32 half_size;          // bytes in one half of the sound buffer
    u64 bytes_written;      // bytes (audio and silence) written into the buffer since play
    u64 end_position;       // bytes_written just after the last audio byte
    u64 bytes_played;       // bytes the play cursor has moved over since play
    u32 prev_cursor;        // play cursor at the previous measurement (bytes)
    u32 play_cursor;        // play cursor at the latest measurement (bytes)
    PlatSoundBuffer* buffer;
    PlatEvent* half_events[2];  // [0] cursor reached 0, [1] cursor reached half_size
    std::atomic<s32> loop;  // nonzero: the file restarts at its end (read by the worker)
    std::atomic<s32> open;  // 1 from a successful open until closed (release store last at close)
    s32 volume;             // hundredths of a decibel, -10,000..0; applied at every open
    s32 pan;                // stored, applied at every open
    const u8* source;       // the attached file; not owned
    ogg_sync_state sync;
    ogg_stream_state stream;
    ogg_page page;
    ogg_packet packet;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    u32 last_read;          // file bytes copied by the latest piece read
    char* sync_buffer;      // the sync layer's latest write area
    bool audio_since_restart;  // decoded audio since the file last (re)started
};

void snd_ogg_stream_construct(OggStream& s);
void snd_ogg_stream_destruct(OggStream& s);
void snd_ogg_stream_set_half_size(OggStream& s, u32 n);
int snd_ogg_stream_attach(OggStream& s, const void* data, u32 size, s32 loop);
int snd_ogg_stream_open_and_play(OggStream& s);
void snd_ogg_stream_update(OggStream& s);
void snd_ogg_stream_stop(OggStream& s);
void snd_ogg_stream_close(OggStream& s);
int snd_ogg_stream_is_open(const OggStream& s);
void snd_ogg_stream_set_volume(OggStream& s, s32 volume);
void snd_ogg_stream_set_pan(OggStream& s, s32 pan);
void snd_ogg_stream_set_loop(OggStream& s, s32 loop);

// Inside the stream (exposed for the tests and the benchmark).
void snd_ogg_stream_fill_half(OggStream& s, int half);
// Writes size bytes at dest: decoded audio first, silence after; returns the audio bytes.
u32 snd_ogg_stream_read_pcm(OggStream& s, u8* dest, u32 size);
// One decode pass into dest, at most about want bytes; returns the bytes produced.
u32 snd_ogg_stream_decode(OggStream& s, u8* dest, u32 want);
// The sample conversion: float × 32,767 truncated, clamped to 16 bits (NaN gives 0).
s16 snd_ogg_sample_to_s16(float sample);
