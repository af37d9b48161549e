// Ogg Vorbis encoding (libvorbisenc), reference decoding (libvorbisfile) and tones.
#include "vt_ogg.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Appends a finished Ogg page to out, header bytes first and then body bytes.
void append_page(std::vector<u8>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// A read cursor over a byte vector, given to libvorbisfile as its data source.
struct MemoryFile {
    const std::vector<u8>* data;
    size_t pos;
};

// Works like fread: copies up to size * count bytes from the cursor and returns the number of
// whole items. At the end of the data it returns 0.
size_t mem_read(void* ptr, size_t size, size_t count, void* source) {
    auto* f = static_cast<MemoryFile*>(source);
    size_t want = size * count;
    size_t n = std::min(want, f->data->size() - f->pos);
    std::memcpy(ptr, f->data->data() + f->pos, n);
    f->pos += n;
    return size == 0 ? 0 : n / size;
}

// Works like fseek, relative to the start, the cursor or the end. A target outside 0..size returns
// -1 and leaves the cursor unchanged.
int mem_seek(void* source, ogg_int64_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(f->pos)
                                                                   : static_cast<ogg_int64_t>(f->data->size());
    ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(f->data->size())) return -1;
    f->pos = static_cast<size_t>(to);
    return 0;
}

long mem_tell(void* source) { return static_cast<long>(static_cast<MemoryFile*>(source)->pos); }

}  // namespace

// Returns an empty vector when channels is not positive or when libvorbisenc rejects the rate,
// channel count or quality.
std::vector<u8> vt_ogg_encode(const std::vector<float>& interleaved, int channels, int rate, float quality) {
    std::vector<u8> out;
    if (channels <= 0) return out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x7665);
    ogg_packet id, comm, code;
    // The three Vorbis header packets go in first, and flushing ends their pages so the audio
    // starts on a fresh page.
    vorbis_analysis_headerout(&dsp, &comment, &id, &comm, &code);
    ogg_stream_packetin(&stream, &id);
    ogg_stream_packetin(&stream, &comm);
    ogg_stream_packetin(&stream, &code);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) append_page(out, page);

    const size_t frames = interleaved.size() / static_cast<size_t>(channels);
    const size_t chunk = 1024;
    size_t done = 0;
    bool eos = false;
    // Feeds the samples in chunks of up to 1,024 frames, deinterleaving them into libvorbis's
    // per-channel buffers. Each pass turns every block the analysis can complete into packets and
    // pages.
    while (!eos) {
        size_t n = std::min(chunk, frames - done);
        if (n == 0) {
            // Writing zero samples marks the end of the input, so the encoder finishes with a
            // packet flagged as the end of the stream.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t f = 0; f < n; ++f)
                for (int c = 0; c < channels; ++c) buf[c][f] = interleaved[(done + f) * channels + c];
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    append_page(out, page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        // If no page has carried the end-of-stream flag yet, the flush writes out the remaining
        // buffered packets and the loop ends.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&stream, &page) != 0) append_page(out, page);
            eos = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// Reads the file through the memory callbacks. With no close callback, ov_clear leaves the vector
// alone. Output is interleaved, each frame holding its channels in order. If opening fails, the
// result is empty and channels_out and rate_out are left unset.
std::vector<float> vt_ogg_decode_reference(const std::vector<u8>& file, int* channels_out, int* rate_out) {
    std::vector<float> out;
    MemoryFile mem{&file, 0};
    ov_callbacks callbacks{mem_read, mem_seek, nullptr, mem_tell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&mem, &vf, nullptr, 0, callbacks) != 0) return out;
    vorbis_info* info = ov_info(&vf, -1);
    int channels = info->channels;
    if (channels_out != nullptr) *channels_out = channels;
    if (rate_out != nullptr) *rate_out = static_cast<int>(info->rate);
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        // Requests up to 4,096 frames per call. Zero marks the end of the stream, and a negative
        // result also stops decoding while keeping what was decoded so far.
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n <= 0) break;
        for (long f = 0; f < n; ++f)
            for (int c = 0; c < channels; ++c) out.push_back(pcm[c][f]);
    }
    ov_clear(&vf);
    return out;
}

// Decodes the same way as vt_ogg_decode_reference, but each sample passes through convert into a
// 16-bit block before being summed, so the sum reflects that conversion. It returns 0 if the file
// cannot be opened.
s64 vt_ogg_reference_sum(const std::vector<u8>& file, s16 (*convert)(float)) {
    MemoryFile mem{&file, 0};
    ov_callbacks callbacks{mem_read, mem_seek, nullptr, mem_tell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&mem, &vf, nullptr, 0, callbacks) != 0) return 0;
    int channels = ov_info(&vf, -1)->channels;
    s16 block[4096];
    s64 sum = 0;
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        // Frames per call are limited to 4096 / channels so that the interleaved samples fit in
        // block; for stereo that is 2,048 frames.
        long n = ov_read_float(&vf, &pcm, 4096 / channels, &section);
        if (n <= 0) break;
        for (long f = 0; f < n; ++f)
            for (int c = 0; c < channels; ++c) block[f * channels + c] = convert(pcm[c][f]);
        for (long i = 0; i < n * channels; ++i) sum += block[i];
    }
    ov_clear(&vf);
    return sum;
}

// Sample f is amplitude * sin(2 * pi * hz * f / rate), written to every channel of frame f.
std::vector<float> vt_tone(double hz, double amplitude, int frames, int channels, int rate) {
    std::vector<float> out(static_cast<size_t>(frames) * channels);
    for (int f = 0; f < frames; ++f) {
        float v = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * f / rate));
        for (int c = 0; c < channels; ++c) out[static_cast<size_t>(f) * channels + c] = v;
    }
    return out;
}

std::vector<float> vt_melody(const std::vector<VtNote>& notes, double amplitude, int channels, int rate) {
    std::vector<float> out;
    for (const VtNote& note : notes) {
        // The note length in frames is truncated; 250 ms at 44,100 Hz gives 11,025 frames.
        int frames = note.ms * rate / 1000;
        // Attack and release last 10 ms (rate / 100), but no more than a quarter of the note and
        // at least one frame; at 44,100 Hz that is 441 frames.
        int edge = std::max(1, std::min(frames / 4, rate / 100));
        for (int f = 0; f < frames; ++f) {
            // The envelope rises linearly from 0 over edge frames, holds at 1, then falls to
            // 1/edge on the last frame. A note with hz of 0 or less is silence of the same length.
            double envelope = std::min({1.0, static_cast<double>(f) / edge, static_cast<double>(frames - f) / edge});
            double v = note.hz <= 0 ? 0.0 : amplitude * envelope * std::sin(2.0 * M_PI * note.hz * f / rate);
            for (int c = 0; c < channels; ++c) out.push_back(static_cast<float>(v));
        }
    }
    return out;
}
