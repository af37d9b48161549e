// OggStream: Ogg Vorbis decoding from memory into a two-half streaming buffer.
#include "audio/snd_ogg_stream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "plat_log.h"

OggStream::OggStream() { snd_ogg_stream_construct(*this); }
OggStream::~OggStream() { snd_ogg_stream_destruct(*this); }

namespace {

// Hands the next piece of the file to the sync layer.
void read_piece(OggStream& s) {
    s.sync_buffer = ogg_sync_buffer(&s.sync, kOggPieceSize);
    u32 left = s.source_size - s.source_pos;
    s.last_read = s.sync_buffer == nullptr ? 0 : std::min(left, kOggPieceSize);
    if (s.last_read == 0) return;
    std::memcpy(s.sync_buffer, s.source + s.source_pos, s.last_read);
    ogg_sync_wrote(&s.sync, static_cast<long>(s.last_read));
    s.source_pos += s.last_read;
}

// Clears the codec states; safe on states that were never set up (all zero).
void clear_codec(OggStream& s) {
    ogg_stream_clear(&s.stream);
    ogg_sync_clear(&s.sync);
    vorbis_block_clear(&s.block);
    vorbis_dsp_clear(&s.dsp);
    vorbis_comment_clear(&s.comment);
    vorbis_info_clear(&s.info);
    std::memset(&s.stream, 0, sizeof s.stream);
    std::memset(&s.sync, 0, sizeof s.sync);
    std::memset(&s.block, 0, sizeof s.block);
    std::memset(&s.dsp, 0, sizeof s.dsp);
    std::memset(&s.comment, 0, sizeof s.comment);
    std::memset(&s.info, 0, sizeof s.info);
}

void release_device(OggStream& s) {
    plat_sound_buffer_release(s.buffer);  // stops it first
    s.buffer = nullptr;
    for (PlatEvent*& e : s.half_events) {
        if (e != nullptr) plat_event_destroy(e);
        e = nullptr;
    }
}

// Everything an open acquired, for a failed open.
int fail_open(OggStream& s) {
    release_device(s);
    clear_codec(s);
    return 0;
}

// Parses the three Vorbis headers from the start of the file.
bool read_headers(OggStream& s) {
    ogg_sync_init(&s.sync);
    read_piece(s);
    if (ogg_sync_pageout(&s.sync, &s.page) != 1) return false;
    ogg_stream_init(&s.stream, ogg_page_serialno(&s.page));
    vorbis_info_init(&s.info);
    vorbis_comment_init(&s.comment);
    if (ogg_stream_pagein(&s.stream, &s.page) < 0) return false;
    if (ogg_stream_packetout(&s.stream, &s.packet) != 1) return false;
    if (vorbis_synthesis_headerin(&s.info, &s.comment, &s.packet) < 0) return false;
    int found = 0;
    while (found < 2) {
        while (found < 2 && ogg_sync_pageout(&s.sync, &s.page) == 1) {
            ogg_stream_pagein(&s.stream, &s.page);
            while (found < 2) {
                int r = ogg_stream_packetout(&s.stream, &s.packet);
                if (r == 0) break;
                if (r < 0) return false;
                vorbis_synthesis_headerin(&s.info, &s.comment, &s.packet);
                ++found;
            }
        }
        read_piece(s);
        if (s.last_read == 0 && found < 2) return false;
    }
    return true;
}

bool create_device(OggStream& s) {
    PlatSoundFormat format;
    format.channels = static_cast<u32>(s.info.channels);
    format.rate = static_cast<u32>(s.info.rate);
    format.bits = 16;
    release_device(s);
    s.buffer = plat_sound_buffer_create(format, 2 * s.half_size);
    if (s.buffer == nullptr) return false;
    s.half_events[0] = plat_event_create(false, false);
    s.half_events[1] = plat_event_create(false, false);
    const u32 offsets[2] = {0, s.half_size};
    return plat_sound_buffer_set_notifications(s.buffer, 2, offsets, s.half_events);
}

// Restarts the file from its first byte (looping). The decoder restarts too:
// carrying its overlap over would blend the last block's padding past the end
// into the new pass (a click and a few extra milliseconds at every loop).
void restart_file(OggStream& s) {
    ogg_stream_reset(&s.stream);
    ogg_sync_reset(&s.sync);
    vorbis_synthesis_restart(&s.dsp);
    s.source_pos = 0;
    s.audio_since_restart = false;
}

}  // namespace

s16 snd_ogg_sample_to_s16(float sample) {
    float scaled = sample * 32767.0f;
    if (!(scaled > -32768.0f)) return scaled != scaled ? 0 : -32768;  // NaN or below the range
    if (scaled >= 32767.0f) return 32767;
    return static_cast<s16>(static_cast<s32>(scaled));
}

void snd_ogg_stream_construct(OggStream& s) {
    s.staging = nullptr;
    s.pending = 0;
    s.read_offset = 0;
    s.half_size = kOggDefaultHalfSize;
    s.staging_size = 16 * s.half_size;
    s.source_pos = 0;
    s.source_size = 0;
    s.bytes_written = 0;
    s.end_position = 0;
    s.bytes_played = 0;
    s.prev_cursor = 0;
    s.play_cursor = 0;
    s.buffer = nullptr;
    s.half_events[0] = s.half_events[1] = nullptr;
    s.loop.store(0, std::memory_order_relaxed);
    s.open.store(0, std::memory_order_relaxed);
    s.volume = 0;
    s.pan = 0;
    s.source = nullptr;
    std::memset(&s.sync, 0, sizeof s.sync);
    std::memset(&s.stream, 0, sizeof s.stream);
    std::memset(&s.page, 0, sizeof s.page);
    std::memset(&s.packet, 0, sizeof s.packet);
    std::memset(&s.info, 0, sizeof s.info);
    std::memset(&s.comment, 0, sizeof s.comment);
    std::memset(&s.dsp, 0, sizeof s.dsp);
    std::memset(&s.block, 0, sizeof s.block);
    s.last_read = 0;
    s.sync_buffer = nullptr;
    s.audio_since_restart = false;
}

void snd_ogg_stream_destruct(OggStream& s) {
    snd_ogg_stream_close(s);
    // A stream that was attached but never opened (or failed to open) still owns staging.
    std::free(s.staging);
    s.staging = nullptr;
}

void snd_ogg_stream_set_half_size(OggStream& s, u32 n) {
    s.half_size = n;
    s.staging_size = 16 * n;
}

int snd_ogg_stream_attach(OggStream& s, const void* data, u32 size, s32 loop) {
    s.loop.store(loop, std::memory_order_relaxed);
    s.source = static_cast<const u8*>(data);
    s.source_pos = 0;
    s.source_size = data == nullptr ? 0 : size;
    std::free(s.staging);  // left by an attach whose open failed
    s.staging = static_cast<u8*>(std::calloc(s.staging_size, 1));
    return s.staging != nullptr ? 1 : 0;
}

int snd_ogg_stream_open_and_play(OggStream& s) {
    s.open.store(0, std::memory_order_relaxed);
    s.source_pos = 0;
    s.bytes_written = 0;
    s.end_position = 0;
    s.prev_cursor = 0;
    s.play_cursor = 0;
    s.bytes_played = 0;
    s.pending = 0;
    s.read_offset = 0;
    s.audio_since_restart = false;
    if (s.staging == nullptr || s.source == nullptr) return 0;
    clear_codec(s);
    if (!read_headers(s)) return fail_open(s);
    if (vorbis_synthesis_init(&s.dsp, &s.info) != 0) return fail_open(s);
    if (vorbis_block_init(&s.dsp, &s.block) != 0) return fail_open(s);
    if (s.info.channels <= 0) return fail_open(s);
    if (!create_device(s)) return fail_open(s);
    s.open.store(1, std::memory_order_release);
    plat_sound_buffer_stop(s.buffer);
    plat_sound_buffer_set_position(s.buffer, 0);
    snd_ogg_stream_fill_half(s, 0);
    plat_sound_buffer_set_volume(s.buffer, s.volume);
    plat_sound_buffer_set_pan(s.buffer, s.pan);
    plat_sound_buffer_play(s.buffer, true);
    return 1;
}

u32 snd_ogg_stream_decode(OggStream& s, u8* dest, u32 want) {
    const int channels = s.info.channels;
    if (channels <= 0) return 0;
    const u32 frame_bytes = 2u * static_cast<u32>(channels);
    const int frames_max = static_cast<int>(kOggPieceSize) / channels;
    s16 block[kOggPieceSize];
    u32 produced = 0;
    for (;;) {
        // Decoded frames first, then queued packets, then pages, then more of the file:
        // once the request is met the rest stays queued for the next pass.
        float** pcm = nullptr;
        int n;
        // A pass takes no more frames than the request needs and the staging
        // holds: the rest waits in the decoder for the next pass. Long digital
        // silence decodes from tiny packets, one piece of the file giving more
        // audio than the staging holds; taken whole it would overflow, and the
        // pass would be dropped, with an error box, for a file that is sound.
        while (produced < want && (n = vorbis_synthesis_pcmout(&s.dsp, &pcm)) > 0) {
            u32 room = s.staging_size - std::min(s.staging_size, s.pending + produced);
            int needed = static_cast<int>((want - produced + frame_bytes - 1) / frame_bytes);
            int take = std::min({n, frames_max, needed, static_cast<int>(room / frame_bytes)});
            if (take <= 0) {
                plat_print("OGG ERROR\n");
                return produced;
            }
            for (int f = 0; f < take; ++f)
                for (int c = 0; c < channels; ++c) block[f * channels + c] = snd_ogg_sample_to_s16(pcm[c][f]);
            u32 bytes = static_cast<u32>(take) * frame_bytes;
            std::memcpy(dest + produced, block, bytes);
            produced += bytes;
            vorbis_synthesis_read(&s.dsp, take);
            s.audio_since_restart = true;
        }
        if (produced >= want) return produced;
        int r = ogg_stream_packetout(&s.stream, &s.packet);
        if (r != 0) {
            if (r == 1 && vorbis_synthesis(&s.block, &s.packet) == 0) vorbis_synthesis_blockin(&s.dsp, &s.block);
            continue;  // a negative result is a gap in the data: take the next packet
        }
        if (ogg_sync_pageout(&s.sync, &s.page) == 1) {
            ogg_stream_pagein(&s.stream, &s.page);
            continue;
        }
        read_piece(s);
        if (s.last_read > 0) {
            if (produced > 0) return produced;
            continue;
        }
        // End of the file. A file without audio would restart for ever: it ends instead.
        if (s.loop.load(std::memory_order_relaxed) == 0 || !s.audio_since_restart) return produced;
        restart_file(s);
        if (produced > 0) return produced;
    }
}

u32 snd_ogg_stream_read_pcm(OggStream& s, u8* dest, u32 size) {
    std::memset(dest, 0, size);
    u32 delivered = 0;
    if (s.pending > 0) {
        u32 n = std::min(s.pending, size);
        std::memcpy(dest, s.staging + s.read_offset, n);
        if (s.pending > size) {
            s.pending -= size;
            s.read_offset += size;
            return size;
        }
        delivered = s.pending;
        s.pending = 0;
        s.read_offset = 0;
        if (delivered == size) return size;
    }
    u32 remaining = size - delivered;
    while (s.pending < remaining) {
        u32 got = snd_ogg_stream_decode(s, s.staging + s.pending, remaining - s.pending);
        if (got == 0) break;
        s.pending += got;
    }
    if (s.pending > remaining) {
        std::memcpy(dest + delivered, s.staging, remaining);
        s.read_offset = remaining;
        s.pending -= remaining;
        delivered += remaining;
    } else {
        std::memcpy(dest + delivered, s.staging, s.pending);
        delivered += s.pending;
        s.pending = 0;
        s.read_offset = 0;
    }
    return delivered;
}

void snd_ogg_stream_fill_half(OggStream& s, int half) {
    void* r1 = nullptr;
    void* r2 = nullptr;
    u32 n1 = 0, n2 = 0;
    if (!plat_sound_buffer_lock(s.buffer, static_cast<u32>(half) * s.half_size, s.half_size, &r1, &n1, &r2, &n2))
        return;
    u32 audio = snd_ogg_stream_read_pcm(s, static_cast<u8*>(r1), n1);
    if (audio > 0) s.end_position = s.bytes_written + audio;
    s.bytes_written += n1;
    if (r2 != nullptr && n2 != 0) {
        audio = snd_ogg_stream_read_pcm(s, static_cast<u8*>(r2), n2);
        if (audio > 0) s.end_position = s.bytes_written + audio;
        s.bytes_written += n2;
    }
    plat_sound_buffer_unlock(s.buffer, r1, n1, r2, n2);
}

void snd_ogg_stream_update(OggStream& s) {
    if (s.open.load(std::memory_order_relaxed) == 0) return;
    if (plat_event_wait(s.half_events[0], 0)) {
        snd_ogg_stream_fill_half(s, 1);
        return;
    }
    if (plat_event_wait(s.half_events[1], 0)) {
        snd_ogg_stream_fill_half(s, 0);
        return;
    }
    if (s.buffer == nullptr) return;
    u32 cursor = 0;
    if (!plat_sound_buffer_get_position(s.buffer, &cursor)) return;
    s.prev_cursor = s.play_cursor;
    s.play_cursor = cursor;
    if (s.prev_cursor <= s.play_cursor)
        s.bytes_played += s.play_cursor - s.prev_cursor;
    else
        s.bytes_played += 2 * s.half_size - s.prev_cursor + s.play_cursor;
    if (s.end_position < s.bytes_played && s.loop.load(std::memory_order_relaxed) == 0) snd_ogg_stream_close(s);
}

void snd_ogg_stream_stop(OggStream& s) { snd_ogg_stream_close(s); }

void snd_ogg_stream_close(OggStream& s) {
    if (s.open.load(std::memory_order_relaxed) == 0) return;
    s.source_size = 0;
    s.source_pos = 0;
    s.pending = 0;
    s.read_offset = 0;
    s.bytes_written = 0;
    s.end_position = 0;
    s.prev_cursor = 0;
    s.play_cursor = 0;
    s.bytes_played = 0;
    std::free(s.staging);
    s.staging = nullptr;
    release_device(s);
    clear_codec(s);
    // Last, so a poster that sees the stream closed finds everything released.
    s.open.store(0, std::memory_order_release);
}

int snd_ogg_stream_is_open(const OggStream& s) { return s.open.load(std::memory_order_acquire); }

void snd_ogg_stream_set_volume(OggStream& s, s32 volume) {
    s.volume = std::clamp(volume, plat_sound_volume_min, plat_sound_volume_max);
    if (s.open.load(std::memory_order_relaxed) != 0) plat_sound_buffer_set_volume(s.buffer, s.volume);
}

void snd_ogg_stream_set_pan(OggStream& s, s32 pan) {
    s.pan = pan;
    if (s.open.load(std::memory_order_relaxed) != 0) plat_sound_buffer_set_pan(s.buffer, s.pan);
}

void snd_ogg_stream_set_loop(OggStream& s, s32 loop) { s.loop.store(loop, std::memory_order_relaxed); }
