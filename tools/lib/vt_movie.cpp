// The movie encoder, over FFmpeg's own MPEG-1 video and MP2 audio encoders.
#include "vt_movie.h"

#include <cmath>
#include <algorithm>
#include <memory>

#include "plat_types.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace vt_tools {

namespace {

// Audio sample rate, used by the codec context, by each audio frame and by the sample counts in
// encode_movie.
constexpr int kAudioRate = 44100;

// Holds every FFmpeg object of one encode, and the destructor releases them. This lets each early
// return in encode_movie leave cleanup to it. The output file is closed before the format context
// is freed.
struct Encoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* video_stream = nullptr;
    AVStream* audio_stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    ~Encoder() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format != nullptr) {
            if (format->pb != nullptr) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

// Turns an FFmpeg error code into its text for the error messages.
std::string av_message(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Adds the video stream and opens the MPEG-1 encoder with a time base of one frame, so a frame's
// pts is its frame number. The stream's parameters are copied from the context only after the
// codec is open.
bool open_video(Encoder& e, const MovieOptions& movie_options, std::string& error) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    if (codec == nullptr) {
        error = "no MPEG-1 video encoder";
        return false;
    }
    e.video_stream = avformat_new_stream(e.format, nullptr);
    e.video = avcodec_alloc_context3(codec);
    e.video->width = movie_options.width;
    e.video->height = movie_options.height;
    e.video->time_base = AVRational{1, movie_options.fps};
    e.video->framerate = AVRational{movie_options.fps, 1};
    e.video->pix_fmt = AV_PIX_FMT_YUV420P;
    // A group of 12 frames with up to two B-frames between reference frames, at 1.5 Mbit/s.
    e.video->gop_size = 12;
    e.video->max_b_frames = 2;
    e.video->bit_rate = 1500000;
    e.video_stream->time_base = e.video->time_base;
    int rc = avcodec_open2(e.video, codec, nullptr);
    if (rc < 0) {
        error = "video encoder: " + av_message(rc);
        return false;
    }
    avcodec_parameters_from_context(e.video_stream->codecpar, e.video);
    return true;
}

// Adds a stereo, 16-bit interleaved MP2 stream at 44,100 Hz and 192 kbit/s. Its time base is one
// sample, so an audio frame's pts is the index of its first sample.
bool open_audio(Encoder& e, std::string& error) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (codec == nullptr) {
        error = "no MP2 encoder";
        return false;
    }
    e.audio_stream = avformat_new_stream(e.format, nullptr);
    e.audio = avcodec_alloc_context3(codec);
    e.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    e.audio->sample_rate = kAudioRate;
    av_channel_layout_default(&e.audio->ch_layout, 2);
    e.audio->bit_rate = 192000;
    e.audio->time_base = AVRational{1, kAudioRate};
    e.audio_stream->time_base = e.audio->time_base;
    int rc = avcodec_open2(e.audio, codec, nullptr);
    if (rc < 0) {
        error = "audio encoder: " + av_message(rc);
        return false;
    }
    avcodec_parameters_from_context(e.audio_stream->codecpar, e.audio);
    return true;
}

// Sends a frame (null: flush) and writes every packet the encoder gives back.
bool send(Encoder& e, AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string& error) {
    int rc = avcodec_send_frame(codec, frame);
    if (rc < 0) {
        error = "encode: " + av_message(rc);
        return false;
    }
    for (;;) {
        rc = avcodec_receive_packet(codec, e.packet);
        // EAGAIN means the encoder needs more input, and EOF means a flush has drained it. Both
        // end this call successfully.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) {
            error = "encode: " + av_message(rc);
            return false;
        }
        // Packets come back in the codec's time base and are converted to the stream's time base,
        // which the muxer may set differently once the header is written.
        av_packet_rescale_ts(e.packet, codec->time_base, stream->time_base);
        e.packet->stream_index = stream->index;
        rc = av_interleaved_write_frame(e.format, e.packet);
        if (rc < 0) {
            error = "write: " + av_message(rc);
            return false;
        }
    }
}

// Rounds to the nearest byte and clamps to 0..255; for example, 254.6 becomes 255 and -3 becomes
// 0.
u8 clamp_byte(double v) { return static_cast<u8>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); }

// Fills e.frame with picture n as 4:2:0 YUV, taken either from the paint callback or from
// movie_pattern_rgb, and sends it to the video encoder. The painted buffer is reused across frames
// and reset to black before each paint.
bool video_frame(Encoder& e, const MovieOptions& movie_options, int n, std::vector<unsigned>& painted, std::string& error) {
    av_frame_unref(e.frame);
    e.frame->format = AV_PIX_FMT_YUV420P;
    e.frame->width = movie_options.width;
    e.frame->height = movie_options.height;
    if (av_frame_get_buffer(e.frame, 0) < 0) {
        error = "no frame buffer";
        return false;
    }
    if (movie_options.paint) {
        painted.assign(static_cast<size_t>(movie_options.width) * static_cast<size_t>(movie_options.height), 0);
        movie_options.paint(n, painted);
    }
    for (int y = 0; y < movie_options.height; ++y)
        for (int x = 0; x < movie_options.width; ++x) {
            unsigned rgb = movie_options.paint ? painted[static_cast<size_t>(y) * static_cast<size_t>(movie_options.width) + static_cast<size_t>(x)]
                                               : movie_pattern_rgb(movie_options, n, x, y);
            double r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
            // BT.601 limited-range conversion, so luma runs from 16 to 235. White (255, 255, 255)
            // gives 16 + 0.859 * 255, which is about 235.
            e.frame->data[0][y * e.frame->linesize[0] + x] = clamp_byte(16 + 0.257 * r + 0.504 * g + 0.098 * b);
            // Chroma is stored at half resolution in both directions. Only pixels with even x and
            // even y write a sample, taken from that one pixel rather than averaged over its 2x2
            // block.
            if ((x | y) % 2 == 0) {
                int i = y / 2 * e.frame->linesize[1] + x / 2;
                e.frame->data[1][i] = clamp_byte(128 - 0.148 * r - 0.291 * g + 0.439 * b);
                e.frame->data[2][i] = clamp_byte(128 + 0.439 * r - 0.368 * g - 0.071 * b);
            }
        }
    // With a time base of one frame, the frame number serves as the timestamp.
    e.frame->pts = n;
    return send(e, e.video, e.video_stream, e.frame, error);
}

// Fills one encoder-sized audio frame, starting at first_sample, with a sine of amplitude 8000 on
// both channels. Samples from count onward are zero, which pads the last frame to the encoder's
// fixed frame size.
bool audio_frame(Encoder& e, const MovieOptions& movie_options, s64 first_sample, int count, std::string& error) {
    av_frame_unref(e.frame);
    e.frame->format = AV_SAMPLE_FMT_S16;
    e.frame->sample_rate = kAudioRate;
    e.frame->nb_samples = e.audio->frame_size;
    av_channel_layout_copy(&e.frame->ch_layout, &e.audio->ch_layout);
    if (av_frame_get_buffer(e.frame, 0) < 0) {
        error = "no audio buffer";
        return false;
    }
    s16* out = reinterpret_cast<s16*>(e.frame->data[0]);
    for (int i = 0; i < e.audio->frame_size; ++i) {
        // Time comes from the absolute sample index, so the sine stays continuous from one audio
        // frame to the next.
        double t = static_cast<double>(first_sample + i) / kAudioRate;
        s16 v = i < count ? static_cast<s16>(std::lround(8000 * std::sin(2 * M_PI * movie_options.tone_hz * t))) : 0;
        out[i * 2] = out[i * 2 + 1] = v;
    }
    e.frame->pts = first_sample;
    return send(e, e.audio, e.audio_stream, e.frame, error);
}

}  // namespace

// The square's side is a quarter of the height, and the square is centred vertically. Its left
// edge moves linearly from 0 on the first frame to width - box on the last. For 640x480 over 75
// frames, box is 120, and frame 37 puts left at 520 * 37 / 74 = 260.
unsigned movie_pattern_rgb(const MovieOptions& movie_options, int frame, int x, int y) {
    int box = movie_options.height / 4;
    int left = movie_options.frames > 1 ? (movie_options.width - box) * frame / (movie_options.frames - 1) : 0;
    int top = (movie_options.height - box) / 2;
    if (x >= left && x < left + box && y >= top && y < top + box) return 0xF0E8C0;
    // Outside the square, red grows from 40 to 159 left to right, blue from 60 to 179 top to
    // bottom, and green stays at 0x30.
    unsigned r = static_cast<unsigned>(40 + 120 * x / movie_options.width);
    unsigned b = static_cast<unsigned>(60 + 120 * y / movie_options.height);
    return r << 16 | 0x30u << 8 | b;
}

// The steps run in a fixed order: muxer context, then streams and encoders, then the file, then
// the header. After that come all frames, a null-frame flush of each encoder, and finally the
// trailer. Any failure returns false with error set, and Encoder's destructor frees whatever was
// made.
bool encode_movie(const std::string& path, const MovieOptions& movie_options, std::string& error) {
    av_log_set_level(AV_LOG_ERROR);  // the encoders' notes on clipped coefficients are of no use here
    Encoder e;
    int rc = avformat_alloc_output_context2(&e.format, nullptr, "mpeg", path.c_str());
    if (rc < 0 || e.format == nullptr) {
        error = "no MPEG program stream muxer";
        return false;
    }
    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    if (!open_video(e, movie_options, error)) return false;
    if (movie_options.audio && !open_audio(e, error)) return false;
    rc = avio_open(&e.format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        error = "cannot write " + path + ": " + av_message(rc);
        return false;
    }
    rc = avformat_write_header(e.format, nullptr);
    if (rc < 0) {
        error = "header: " + av_message(rc);
        return false;
    }
    // The total audio length matches the video: 75 frames at 25 fps give 132,300 samples.
    const s64 audio_samples = static_cast<s64>(movie_options.frames) * kAudioRate / movie_options.fps;
    s64 audio_done = 0;
    std::vector<unsigned> painted;
    for (int n = 0; n < movie_options.frames; ++n) {
        if (!video_frame(e, movie_options, n, painted, error)) return false;
        // Audio up to the end of this video frame, so the muxer interleaves closely.
        s64 until = static_cast<s64>(n + 1) * kAudioRate / movie_options.fps;
        // Audio is sent in whole encoder frames, so audio_done may pass until by less than one
        // frame. Only the total sample count caps it.
        while (movie_options.audio && audio_done < until && audio_done < audio_samples) {
            // count is the number of real samples in this frame. With MP2's 1,152-sample frames,
            // 132,300 samples fill 114 whole frames and leave 972 for the last one, which
            // audio_frame pads with silence.
            int count = static_cast<int>(std::min<s64>(e.audio->frame_size, audio_samples - audio_done));
            if (!audio_frame(e, movie_options, audio_done, count, error)) return false;
            audio_done += e.audio->frame_size;
        }
    }
    // Null frames flush the encoders, draining delayed B-frames and buffered audio before the
    // trailer is written.
    if (!send(e, e.video, e.video_stream, nullptr, error)) return false;
    if (movie_options.audio && !send(e, e.audio, e.audio_stream, nullptr, error)) return false;
    rc = av_write_trailer(e.format);
    if (rc < 0) {
        error = "trailer: " + av_message(rc);
        return false;
    }
    return true;
}

}  // namespace vt_tools
