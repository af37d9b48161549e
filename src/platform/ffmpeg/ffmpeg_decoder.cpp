// The movie decoder over libavformat, libavcodec, libswscale and libswresample.
#include "ffmpeg_decoder.h"

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// Holds one open movie: the demuxer, a video decoder, an optional audio decoder with its
// resampler, the scaler, and one packet and one frame reused for every read. movie_decoder_open
// fills it and movie_decoder_close frees whatever was set, so a half-built decoder can be closed
// too.
struct MovieDecoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int video_index = -1;
    int audio_index = -1;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    double origin_s = 0;   // the container's start time: pts are counted from it
    double fps = 25;
    // Counts every video frame emitted, stamped or not, so a frame without a stamp can take its
    // index over fps as its time.
    u64 video_frames = 0;  // for frames without a time stamp
    // Set once the end of input has been drained; every later step then returns end without
    // reading.
    bool draining = false;
    // The scaler's output, reused for each frame: the video sink may read it only during its call.
    std::vector<u32> argb = std::vector<u32>(static_cast<size_t>(kMovieWidth) * kMovieHeight);
    std::vector<s16> pcm;
};

namespace {

// Null when no decoder exists for the stream's codec or it cannot be set up; a context that failed
// to open is freed here, so the caller owns only a returned one.
AVCodecContext* open_codec(AVFormatContext* format, int index) {
    const AVCodecParameters* parameters = format->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (codec == nullptr) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (context == nullptr) return nullptr;
    if (avcodec_parameters_to_context(context, parameters) < 0 || avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    return context;
}

// Converts any input layout, sample format and rate to interleaved 16-bit stereo at
// kMovieAudioRate. An input with unspecified channel order or no channel count gets the default
// layout for its count, or stereo when even the count is unknown.
bool open_resampler(MovieDecoder& d) {
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout in = d.audio->ch_layout;
    AVChannelLayout fallback;
    if (in.order == AV_CHANNEL_ORDER_UNSPEC || in.nb_channels <= 0) {
        av_channel_layout_default(&fallback, d.audio->ch_layout.nb_channels > 0 ? d.audio->ch_layout.nb_channels : 2);
        in = fallback;
    }
    if (swr_alloc_set_opts2(&d.resampler, &stereo, AV_SAMPLE_FMT_S16, kMovieAudioRate, &in, d.audio->sample_fmt,
                            d.audio->sample_rate, 0, nullptr) < 0)
        return false;
    return swr_init(d.resampler) >= 0;
}

void emit_video(MovieDecoder& d, const MovieDecoderSinks& sinks) {
    const AVFrame* f = d.frame;
    // The cached context is reused while the input size and pixel format stay the same and is
    // rebuilt when they change; without one the frame is not emitted.
    d.scaler = sws_getCachedContext(d.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), kMovieWidth,
                                    kMovieHeight, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (d.scaler == nullptr) return;
    // One packed plane, 640 pixels of 4 bytes per row; BGRA bytes read as 0xAARRGGBB words on a
    // little-endian host.
    u8* planes[1] = {reinterpret_cast<u8*>(d.argb.data())};
    int pitches[1] = {kMovieWidth * 4};
    sws_scale(d.scaler, f->data, f->linesize, 0, f->height, planes, pitches);
    s64 ts = f->best_effort_timestamp;
    AVRational tb = d.format->streams[d.video_index]->time_base;
    // Seconds from origin_s; a frame without a stamp uses its index over fps, e.g. index 50 at 25
    // fps gives 2.0 s. Frames before the origin come out negative and are shown at 0.
    double pts = ts != AV_NOPTS_VALUE ? ts * av_q2d(tb) - d.origin_s : static_cast<double>(d.video_frames) / d.fps;
    ++d.video_frames;
    if (sinks.video) sinks.video(d.argb.data(), pts < 0 ? 0 : pts);
}

// A null frame gives no input, so the resampler flushes what it still holds. room is the most
// output frames it may return; pcm holds two samples per frame and the sink gets got stereo
// frames.
void emit_audio(MovieDecoder& d, const AVFrame* f, const MovieDecoderSinks& sinks) {
    int in_samples = f != nullptr ? f->nb_samples : 0;
    int room = swr_get_out_samples(d.resampler, in_samples);
    if (room <= 0) return;
    d.pcm.resize(static_cast<size_t>(room) * 2);
    u8* out[1] = {reinterpret_cast<u8*>(d.pcm.data())};
    int got = swr_convert(d.resampler, out, room, f != nullptr ? const_cast<const u8**>(f->extended_data) : nullptr,
                          in_samples);
    if (got > 0 && sinks.audio) sinks.audio(d.pcm.data(), got);
}

// Receives every frame the codec has ready.
bool receive(MovieDecoder& d, AVCodecContext* codec, const MovieDecoderSinks& sinks) {
    // EAGAIN (another packet needed) and EOF (fully drained) both end with success; any other
    // error fails. The frame is unreferenced after each use so the next receive can fill it.
    for (;;) {
        int rc = avcodec_receive_frame(codec, d.frame);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc == AVERROR_INVALIDDATA) continue;  // a damaged frame is left out
        if (rc < 0) return false;
        if (codec == d.video) emit_video(d, sinks);
        else emit_audio(d, d.frame, sinks);
        av_frame_unref(d.frame);
    }
}

}  // namespace

MovieDecoder* movie_decoder_open(const char* path) {
    av_log_set_level(AV_LOG_FATAL);  // damaged files are reported by the result, not by FFmpeg's log
    auto* d = new MovieDecoder;
    // Every failure goes through movie_decoder_close, which frees whatever was set so far.
    if (avformat_open_input(&d->format, path, nullptr, nullptr) < 0 || avformat_find_stream_info(d->format, nullptr) < 0) {
        movie_decoder_close(d);
        return nullptr;
    }
    d->video_index = av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (d->video_index < 0 || (d->video = open_codec(d->format, d->video_index)) == nullptr) {
        movie_decoder_close(d);
        return nullptr;
    }
    // The audio stream is sought relative to the video stream; a missing or unusable one (no
    // decoder, or no resampler) only leaves the movie silent, and audio_index -1 makes its packets
    // be skipped.
    d->audio_index = av_find_best_stream(d->format, AVMEDIA_TYPE_AUDIO, -1, d->video_index, nullptr, 0);
    if (d->audio_index >= 0) {
        d->audio = open_codec(d->format, d->audio_index);
        if (d->audio != nullptr && !open_resampler(*d)) avcodec_free_context(&d->audio);
        if (d->audio == nullptr) d->audio_index = -1;
    }
    AVRational rate = av_guess_frame_rate(d->format, d->format->streams[d->video_index], nullptr);
    // fps stays 25 when the rate cannot be guessed.
    if (rate.num > 0 && rate.den > 0) d->fps = av_q2d(rate);
    // Time starts at the first picture, so the movie opens on it at once.
    const AVStream* video = d->format->streams[d->video_index];
    // The video stream's own start is preferred; the container's start is in AV_TIME_BASE units,
    // hence the division.
    if (video->start_time != AV_NOPTS_VALUE) {
        d->origin_s = video->start_time * av_q2d(video->time_base);
    } else if (d->format->start_time != AV_NOPTS_VALUE) {
        d->origin_s = static_cast<double>(d->format->start_time) / AV_TIME_BASE;
    }
    d->packet = av_packet_alloc();
    d->frame = av_frame_alloc();
    return d;
}

void movie_decoder_close(MovieDecoder* d) {
    if (d == nullptr) return;
    av_packet_free(&d->packet);
    av_frame_free(&d->frame);
    avcodec_free_context(&d->video);
    avcodec_free_context(&d->audio);
    sws_freeContext(d->scaler);
    swr_free(&d->resampler);
    avformat_close_input(&d->format);
    delete d;
}

// False when there is no audio stream or its decoder or resampler could not be set up.
bool movie_decoder_has_audio(const MovieDecoder* d) { return d->audio != nullptr; }
double movie_decoder_fps(const MovieDecoder* d) { return d->fps; }
double movie_decoder_duration(const MovieDecoder* d) {
    // Microseconds to seconds; 0 when the container does not know its length.
    return d->format->duration != AV_NOPTS_VALUE ? static_cast<double>(d->format->duration) / AV_TIME_BASE : 0.0;
}

MovieDecodeStep movie_decoder_step(MovieDecoder* d, const MovieDecoderSinks& sinks) {
    if (d->draining) return MovieDecodeStep::end;
    int rc = av_read_frame(d->format, d->packet);
    // A read error also counts as the end once the input is at end of file.
    if (rc == AVERROR_EOF || (rc < 0 && avio_feof(d->format->pb))) {
        // The end: drain both decoders and the resampler.
        d->draining = true;
        // Video is drained, then audio, then the resampler's remainder; a failure in either
        // decoder makes the result error, but both are still drained.
        avcodec_send_packet(d->video, nullptr);
        bool ok = receive(*d, d->video, sinks);
        if (d->audio != nullptr) {
            avcodec_send_packet(d->audio, nullptr);
            ok = receive(*d, d->audio, sinks) && ok;
            emit_audio(*d, nullptr, sinks);
        }
        return ok ? MovieDecodeStep::end : MovieDecodeStep::error;
    }
    if (rc < 0) return MovieDecodeStep::error;
    // Packets of any other stream are only released.
    AVCodecContext* codec = d->packet->stream_index == d->video_index   ? d->video
                            : d->packet->stream_index == d->audio_index ? d->audio
                                                                        : nullptr;
    bool ok = true;
    if (codec != nullptr) {
        rc = avcodec_send_packet(codec, d->packet);
        // A damaged packet is dropped; the decoder goes on with the next one.
        if (rc >= 0 || rc == AVERROR_INVALIDDATA) ok = receive(*d, codec, sinks);
        else ok = false;
    }
    // Released every step so the next av_read_frame can refill the same packet.
    av_packet_unref(d->packet);
    return ok ? MovieDecodeStep::more : MovieDecodeStep::error;
}
