// OggStream on the headless device: decoding, the mix, loop restarts, one-shot
// ends and bad data.
#include <algorithm>
#include <cstring>

#include "sound_test_support.h"

namespace {

constexpr int kRate = 44100;

// Plays a stream on the test's clock, servicing it after every millisecond
// like the worker does. Returns the millisecond at which it closed (0 if not).
u32 run_stream(OggStream& s, u32 ms) {
    for (u32 t = 1; t <= ms; ++t) {
        plat_sleep_ms(1);
        snd_ogg_stream_update(s);
        if (snd_ogg_stream_is_open(s) == 0) return t;
    }
    return 0;
}

TEST(OggStream, StereoOneShotPlaysExactlyTheDecodedSoundAndEndsWithIt) {
    open_test_device();
    // 2 s: longer than the sound buffer, so both halves are refilled several times.
    std::vector<u8> file = vt_ogg_encode(vt_tone(440, 0.5, 2 * kRate, 2, kRate), 2, kRate);
    std::vector<s16> expected = to_s16(vt_ogg_decode_reference(file));
    ASSERT_EQ(expected.size(), size_t{2 * kRate} * 2);

    OggStream s;
    ASSERT_EQ(snd_ogg_stream_attach(s, file.data(), static_cast<u32>(file.size()), 0), 1);
    ASSERT_EQ(snd_ogg_stream_open_and_play(s), 1);
    snd_ogg_stream_update(s);
    u32 ended = run_stream(s, 3000);
    // The last frame is heard at 2,000 ms; the stream closes in the update that follows.
    EXPECT_GE(ended, 2000u);
    EXPECT_LE(ended, 2002u);

    std::vector<s16> mix = headless_sound_capture();
    ASSERT_GE(mix.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(mix[i], expected[i]) << "sample " << i;
    for (size_t i = expected.size(); i < mix.size(); ++i) ASSERT_EQ(mix[i], 0) << "after the end, sample " << i;
}

// Decoding alone, region by region as the refills ask, against libvorbisfile.
TEST(OggStream, DecodedPcmEqualsTheReferenceDecoder) {
    open_test_device();
    const struct {
        int channels, rate, frames;
    } cases[] = {{1, 22050, 22050 * 3}, {2, 44100, 44100 * 7}, {2, 32000, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate);
        std::vector<u8> file = vt_ogg_encode(vt_tone(523.25, 0.7, c.frames, c.channels, c.rate), c.channels, c.rate);
        std::vector<s16> expected = to_s16(vt_ogg_decode_reference(file));
        OggStream s;
        ASSERT_EQ(snd_ogg_stream_attach(s, file.data(), static_cast<u32>(file.size()), 0), 1);
        ASSERT_EQ(snd_ogg_stream_open_and_play(s), 1);
        plat_sound_buffer_stop(s.buffer);
        // Half 0 was filled by the open; read it back, then decode the rest directly.
        std::vector<u8> bytes(s.half_size);
        void *r1, *r2;
        u32 n1, n2;
        ASSERT_TRUE(plat_sound_buffer_lock(s.buffer, 0, s.half_size, &r1, &n1, &r2, &n2));
        std::memcpy(bytes.data(), r1, n1);
        plat_sound_buffer_unlock(s.buffer, r1, n1, r2, n2);
        bytes.resize(std::min<size_t>(bytes.size(), expected.size() * 2));
        std::vector<u8> region(s.half_size);
        u32 got;
        while ((got = snd_ogg_stream_read_pcm(s, region.data(), s.half_size)) > 0)
            bytes.insert(bytes.end(), region.begin(), region.begin() + got);
        ASSERT_EQ(bytes.size(), expected.size() * 2);
        EXPECT_EQ(std::memcmp(bytes.data(), expected.data(), bytes.size()), 0);
    }
}

TEST(OggStream, LoopRepeatsTheFileExactly) {
    open_test_device();
    std::vector<u8> file = vt_ogg_encode(vt_tone(441, 0.5, kRate, 2, kRate), 2, kRate);
    std::vector<s16> pass = to_s16(vt_ogg_decode_reference(file));
    ASSERT_EQ(pass.size(), size_t{kRate} * 2);
    OggStream s;
    ASSERT_EQ(snd_ogg_stream_attach(s, file.data(), static_cast<u32>(file.size()), 1), 1);
    ASSERT_EQ(snd_ogg_stream_open_and_play(s), 1);
    snd_ogg_stream_update(s);
    ASSERT_EQ(run_stream(s, 3000), 0u);
    std::vector<s16> mix = headless_sound_capture();
    ASSERT_EQ(mix.size(), pass.size() * 3);
    for (size_t i = 0; i < mix.size(); ++i) ASSERT_EQ(mix[i], pass[i % pass.size()]) << "sample " << i;
}

TEST(OggStream, MonoLoopRestartsWithoutAGap) {
    open_test_device();
    // 441 Hz at 22,050 Hz: exactly 441 periods in one second, so the loop is continuous.
    const int rate = 22050;
    std::vector<u8> file = vt_ogg_encode(vt_tone(441, 0.5, rate, 1, rate), 1, rate);
    OggStream s;
    ASSERT_EQ(snd_ogg_stream_attach(s, file.data(), static_cast<u32>(file.size()), 1), 1);
    ASSERT_EQ(snd_ogg_stream_open_and_play(s), 1);
    snd_ogg_stream_update(s);
    EXPECT_EQ(run_stream(s, 3500), 0u);  // a looping stream never ends by itself
    EXPECT_EQ(snd_ogg_stream_is_open(s), 1);

    std::vector<s16> mix = headless_sound_capture();
    ASSERT_EQ(mix.size(), size_t{3500} * 441 / 10 * 2);
    // Every 5 ms window from 20 ms to 3.4 s carries the full tone: no gap at the restarts.
    const double full = 0.5 * 32767 / std::sqrt(2.0);
    for (size_t from = 882; from + 220 < 150000; from += 220) {
        double level = rms(mix, from, from + 220, 0);
        ASSERT_NEAR(level, full, full * 0.1) << "window at frame " << from;
        ASSERT_EQ(mix[from * 2], mix[from * 2 + 1]);  // mono reaches both channels
    }
}

TEST(OggStream, ClearingTheLoopFlagLetsTheLastPassPlayToItsEnd) {
    open_test_device();
    std::vector<u8> file = vt_ogg_encode(vt_tone(441, 0.5, kRate, 2, kRate), 2, kRate);
    OggStream s;
    ASSERT_EQ(snd_ogg_stream_attach(s, file.data(), static_cast<u32>(file.size()), 1), 1);
    ASSERT_EQ(snd_ogg_stream_open_and_play(s), 1);
    snd_ogg_stream_update(s);
    // The second pass starts at 1,000 ms; the decoder has run ahead into it by then.
    ASSERT_EQ(run_stream(s, 1200), 0u);
    snd_ogg_stream_set_loop(s, 0);
    u32 ended = run_stream(s, 2000);
    EXPECT_GE(ended, 800u);  // 2,000 ms in all
    EXPECT_LE(ended, 802u);
    std::vector<s16> mix = headless_sound_capture();
    const double full = 0.5 * 32767 / std::sqrt(2.0);
    EXPECT_NEAR(rms(mix, 1900 * 441 / 10, 1990 * 441 / 10, 0), full, full * 0.1);
}

TEST(OggStream, ShortOneShotEndsAfterItsAudioInTheFirstHalf) {
    open_test_device();
    // 0.1 s at 22,050 Hz mono: 4,410 bytes, far less than one half.
    const int rate = 22050;
    std::vector<u8> file = vt_ogg_encode(vt_tone(300, 0.3, rate / 10, 1, rate), 1, rate);
    OggStream s;
    ASSERT_EQ(snd_ogg_stream_attach(s, file.data(), static_cast<u32>(file.size()), 0), 1);
    ASSERT_EQ(snd_ogg_stream_open_and_play(s), 1);
    snd_ogg_stream_update(s);
    u32 ended = run_stream(s, 1000);
    EXPECT_GE(ended, 100u);
    EXPECT_LE(ended, 102u);
    // Closed streams ignore updates and closes.
    snd_ogg_stream_update(s);
    snd_ogg_stream_close(s);
    EXPECT_EQ(snd_ogg_stream_is_open(s), 0);
}

TEST(OggStream, LongDigitalSilenceNeverOverflowsTheStaging) {
    open_test_device();
    // Silence encodes to tiny packets: one piece of the file holds far more audio
    // than the staging buffer. Nothing may be dropped: the stream ends on time.
    std::vector<float> pcm(size_t{12} * kRate * 2, 0.0f);
    auto tone = vt_tone(440, 0.5, kRate / 2, 2, kRate);
    pcm.insert(pcm.end(), tone.begin(), tone.end());
    std::vector<u8> file = vt_ogg_encode(pcm, 2, kRate, 0.0f);
    OggStream s;
    ASSERT_EQ(snd_ogg_stream_attach(s, file.data(), static_cast<u32>(file.size()), 0), 1);
    ASSERT_EQ(snd_ogg_stream_open_and_play(s), 1);
    snd_ogg_stream_update(s);
    u32 ended = run_stream(s, 14000);
    EXPECT_GE(ended, 12500u);
    EXPECT_LE(ended, 12502u);
    std::vector<s16> mix = headless_sound_capture();
    EXPECT_GT(rms(mix, 12100 * 441 / 10, 12400 * 441 / 10, 0), 5000.0);
}

TEST(OggStream, SampleConversionTruncatesAndClamps) {
    EXPECT_EQ(snd_ogg_sample_to_s16(0.5f), 16383);
    EXPECT_EQ(snd_ogg_sample_to_s16(-0.5f), -16383);
    EXPECT_EQ(snd_ogg_sample_to_s16(1.0f), 32767);
    EXPECT_EQ(snd_ogg_sample_to_s16(3.0f), 32767);
    EXPECT_EQ(snd_ogg_sample_to_s16(-3.0f), -32768);
    EXPECT_EQ(snd_ogg_sample_to_s16(1e30f), 32767);
    EXPECT_EQ(snd_ogg_sample_to_s16(-INFINITY), -32768);
    EXPECT_EQ(snd_ogg_sample_to_s16(NAN), 0);
}

// Rewrites bytes of the identification header (the first page's packet) and
// recomputes the page checksum, so the sync layer accepts the page.
std::vector<u8> with_id_header_byte(std::vector<u8> file, size_t at, std::vector<u8> bytes) {
    size_t header_len = 27 + file[26];
    size_t body_len = 0;
    for (size_t i = 0; i < file[26]; ++i) body_len += file[27 + i];
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<long>(header_len + at));
    ogg_page page;
    page.header = file.data();
    page.header_len = static_cast<long>(header_len);
    page.body = file.data() + header_len;
    page.body_len = static_cast<long>(body_len);
    ogg_page_checksum_set(&page);
    return file;
}

// Bad files fail to open (or play silence) and never read outside the file.
TEST(OggStream, BadDataFailsToOpenOrPlaysSilence) {
    open_test_device();
    std::vector<u8> good = vt_ogg_encode(vt_tone(440, 0.5, kRate, 2, kRate), 2, kRate);
    struct Case {
        const char* name;
        std::vector<u8> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"truncated first page", std::vector<u8>(good.begin(), good.begin() + 40)});
    std::vector<u8> garbage(10000);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<u8>(i * 7919u >> 3);
    cases.push_back({"not Ogg", garbage});
    // Headers only: the first pages up to the first audio page.
    std::vector<u8> headers = vt_ogg_encode({}, 2, kRate);
    cases.push_back({"headers without audio", headers});
    // Huge values in the identification header, on a page with a valid checksum.
    cases.push_back({"255 channels", with_id_header_byte(good, 11, {0xFF})});
    cases.push_back({"rate 2^31 - 1", with_id_header_byte(good, 12, {0xFF, 0xFF, 0xFF, 0x7F})});
    cases.push_back({"rate 0", with_id_header_byte(good, 12, {0, 0, 0, 0})});
    std::vector<u8> damaged = good;
    for (size_t i = 6000; i < damaged.size(); i += 97) damaged[i] ^= 0x5A;
    cases.push_back({"damaged audio pages", damaged});
    cases.push_back({"cut in the middle", std::vector<u8>(good.begin(), good.begin() + good.size() / 2)});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int loop = 0; loop <= 1; ++loop) {
            // An exact-size copy, so the sanitizer catches any read past the end.
            std::vector<u8> copy(c.bytes);
            OggStream s;
            ASSERT_EQ(snd_ogg_stream_attach(s, copy.empty() ? nullptr : copy.data(), static_cast<u32>(copy.size()),
                                            loop),
                      1);
            if (snd_ogg_stream_open_and_play(s) == 0) {
                EXPECT_EQ(snd_ogg_stream_is_open(s), 0);
                EXPECT_EQ(s.buffer, nullptr);
                continue;
            }
            snd_ogg_stream_update(s);
            run_stream(s, 1500);
            snd_ogg_stream_close(s);
        }
    }
}

TEST(OggStream, VolumeSetWhileClosedAppliesAtTheNextOpen) {
    open_test_device();
    std::vector<u8> file = vt_ogg_encode(vt_tone(441, 0.5, kRate / 2, 2, kRate), 2, kRate);
    OggStream s;
    snd_ogg_stream_set_volume(s, -600);  // gain 10^(-600/2000) ≈ 0.501
    snd_ogg_stream_set_volume(s, -600);
    ASSERT_EQ(snd_ogg_stream_attach(s, file.data(), static_cast<u32>(file.size()), 0), 1);
    ASSERT_EQ(snd_ogg_stream_open_and_play(s), 1);
    snd_ogg_stream_update(s);
    run_stream(s, 400);
    std::vector<s16> mix = headless_sound_capture();
    const double full = 0.5 * 32767 / std::sqrt(2.0);
    EXPECT_NEAR(rms(mix, 4410, 13230, 0), full * std::pow(10.0, -0.3), full * 0.05);
    snd_ogg_stream_set_volume(s, 5000);  // clamped to full volume
    EXPECT_EQ(s.volume, 0);
}

}  // namespace
