// The demo's generated sounds, packed into MUSIC.PAC, SE.PAC and VOICE.PAC,
// play through the channels and the worker from the archives.
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include <filesystem>

#include "app/app_system_file.h"
#include "content/arc_content_table.h"
#include "audio/snd_channels.h"
#include "plat_file.h"
#include "script/vm_game_state.h"
#include "sound_test_support.h"
#include "support/run_process.h"
#include "support/temp_folder.h"
#include "vt_demo_sounds.h"
#include "vt_pack.h"

namespace fs = std::filesystem;

namespace {

// Packs one music track, one effect and one voice into the archives, plays all three at full
// volume, checks which channels are still open at two points in time, then measures the level of
// the captured mix.
TEST(DemoSounds, PlayFromTheArchives) {
    const fs::path folder = fresh_temp_folder("vt_demo_sounds");
    std::vector<PackEntry> entries = {{2, 1, vt_demo_bgm(1), false},
                                      {7, 1, vt_demo_se(1), true},
                                      {8, 101, vt_demo_voice(101), false}};
    std::string error;
    ASSERT_TRUE(vt_write_content(folder.string(), entries, nullptr, error)) << error;
    // Resetting the content table after changing the folder makes the next lookup read this
    // folder's table instead of a table cached by an earlier test.
    plat_set_game_folder(folder.string());
    arc_reset_content_table();
    // Starting from a default record and then setting every volume to 127 and every switch to 1
    // keeps a stored setting from muting or lowering a channel whose level the checks below
    // measure.
    g_system_record = SystemRecord{};
    g_system_record.bgm_volume = g_system_record.se_volume = g_system_record.voice_volume = 127;
    g_system_record.bgm_on = g_system_record.se_on = g_system_record.voice_on = 1;

    headless_configure(HeadlessConfig{});
    plat_set_clock_thread();
    ASSERT_EQ(snd_startup(), 0);
    snd_play_bgm(1);
    snd_play_se1(1, 0);
    snd_play_voice(101);
    // The sum is 3 only if each of the three reports 1 straight after its play call.
    EXPECT_EQ(snd_is_channel_open(kSoundBgm) + snd_is_se1_playing() + snd_is_voice_playing(), 3);
    plat_sleep_ms(2500);
    // The 2,500 ms wait is 100 ms past the longest voice that EveryTrackEffectAndVoiceDecodes
    // allows.
    EXPECT_EQ(snd_is_se1_playing() + snd_is_voice_playing(), 0);  // 0.4 s and under 2.4 s
    plat_sleep_ms(6800);
    // By now 2,500 + 6,800 = 9,300 ms have passed, 1.3 s beyond the track's length, so an open
    // channel means the track restarted.
    EXPECT_EQ(snd_is_channel_open(kSoundBgm), 1);  // the music loops past its 8 s
    snd_shutdown();
    // The mix is read after shutdown, so it holds everything the three channels produced. The
    // frame indices below assume 44,100 frames per second.
    std::vector<s16> mix = headless_sound_capture();
    // Frames 0 to 44,099 cover the first second, while all three sounds overlap.
    EXPECT_GT(rms(mix, 0, 44100, 0), 2000.0);
    // The window from 8 s to 9 s falls after the track's first pass, so its level comes from the
    // looped pass.
    EXPECT_GT(rms(mix, 8 * 44100, 9 * 44100, 0), 1000.0);
    // Clearing the folder and the table again leaves no archives behind for later tests.
    plat_set_game_folder("");
    arc_reset_content_table();
}

// Decodes each generated sound with the reference decoder and checks that it is not silent and
// that its length fits its kind.
TEST(DemoSounds, EveryTrackEffectAndVoiceDecodes) {
    std::vector<VtDemoSound> sounds = vt_demo_sounds();
    // A count equal to the sum of the three kinds shows the list has no extra and no missing
    // entries.
    ASSERT_EQ(sounds.size(), size_t{kDemoBgmCount + kDemoSeCount + kDemoVoiceSpeakers * kDemoVoicesPerSpeaker});
    for (const VtDemoSound& sound : sounds) {
        SCOPED_TRACE(testing::Message() << "type " << sound.type << " number " << sound.number);
        int channels = 0, rate = 0;
        std::vector<float> pcm = vt_ogg_decode_reference(sound.data, &channels, &rate);
        ASSERT_GT(channels, 0);
        // For example, 705,600 samples of 2 channels at 44,100 Hz give 705,600 / 2 / 44,100 = 8 s.
        double seconds = static_cast<double>(pcm.size()) / channels / rate;
        double peak = 0;
        for (float v : pcm) peak = std::max(peak, static_cast<double>(std::abs(v)));
        EXPECT_GT(peak, 0.05) << "every file holds sound, so that a loop never spins on silence";
        if (sound.type == 2 && sound.number == kDemoSlideshowBgm) {
            EXPECT_NEAR(seconds, 260.0, 2.0);  // the length of the closing slideshow
        } else if (sound.type == 2) {
            EXPECT_GE(seconds, 6.4);
            EXPECT_LE(seconds, 9.6);
        } else if (sound.type == 7) {
            EXPECT_LT(seconds, 5.0);
        } else {
            // The hundreds digit is the speaker: voice 101 belongs to speaker 1, which must lie in
            // 1 to kDemoVoiceSpeakers.
            EXPECT_EQ(sound.number / 100 >= 1 && sound.number / 100 <= kDemoVoiceSpeakers, true);
            EXPECT_GT(seconds, 0.8);
            EXPECT_LT(seconds, 2.4);
        }
    }
}

// The slideshow's music plays all the way through its 260 s, not only at its start.
TEST(DemoSounds, SlideshowMusicLastsTheWholeShow) {
    int channels = 0, rate = 0;
    std::vector<float> pcm = vt_ogg_decode_reference(vt_demo_bgm(kDemoSlideshowBgm), &channels, &rate);
    ASSERT_GT(rate, 0);
    // A window holds 20 s of interleaved samples.
    const size_t window = static_cast<size_t>(rate) * static_cast<size_t>(channels) * 20;
    // The loop stops 10 s before the end, so the final 10 s are not checked. For 260 s, windows
    // start at 0, 20 and so on up to 230 s, which makes 12 windows covering 0 to 250 s.
    for (size_t start = 0; start + window <= pcm.size() - static_cast<size_t>(rate) * static_cast<size_t>(channels) * 10; start += window) {
        double sum = 0;
        for (size_t i = start; i < start + window; ++i) sum += static_cast<double>(pcm[i]) * pcm[i];
        EXPECT_GT(std::sqrt(sum / static_cast<double>(window)), 0.03) << "from " << start / static_cast<size_t>(rate * channels) << " s";
    }
}

// The effects the story loops restart without a click: the end runs into the start.
TEST(DemoSounds, LoopingEffectsJoinSmoothly) {
    for (int number : {kDemoSeWaves, kDemoSeRain, kDemoSeWind}) {
        SCOPED_TRACE(number);
        std::vector<float> pcm = vt_ogg_decode_reference(vt_demo_se(number));
        ASSERT_GT(pcm.size(), 1000u);
        // The jump from the last sample back to the first is the step heard at each restart.
        double step_at_join = std::abs(pcm.front() - pcm.back());
        double largest_step = 0;
        for (size_t i = 1; i < pcm.size(); ++i) largest_step = std::max(largest_step, static_cast<double>(std::abs(pcm[i] - pcm[i - 1])));
        // The join may be at most 1.5 times the file's largest step between neighbouring samples,
        // plus a 0.01 margin for smooth files.
        EXPECT_LE(step_at_join, largest_step * 1.5 + 0.01);
    }
}

// Each speaker has a voice of its own: the pitch (the first strong autocorrelation
// peak within a vowel) differs.
TEST(DemoSounds, SpeakersHaveVoicesOfTheirOwn) {
    auto pitch = [](int number) {
        std::vector<float> pcm = vt_ogg_decode_reference(vt_demo_voice(number));
        // At 22,050 Hz, the analysis starts at sample 1,323 (60 ms) and covers 1,764 samples (80
        // ms).
        const size_t from = 22050 * 6 / 100, length = 22050 * 8 / 100;
        // A further 400 samples are needed so that pcm[i + lag] stays in range for the largest
        // lag. Returns 0 if the file is shorter.
        if (pcm.size() < from + length + 400) return 0.0;
        std::vector<double> r(400, 0.0);
        double best = 0;
        // Lags start at 30, which caps the detected pitch near 22,050 / 30 = 735 Hz; lag 399 gives
        // about 55 Hz.
        for (size_t lag = 30; lag < r.size(); ++lag) {
            for (size_t i = from; i < from + length; ++i) r[lag] += static_cast<double>(pcm[i]) * pcm[i + lag];
            best = std::max(best, r[lag]);
        }
        for (size_t lag = 31; lag + 1 < r.size(); ++lag)
            if (r[lag] > 0.8 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) return 22050.0 / static_cast<double>(lag);
        return 0.0;
    };
    const double mio = pitch(101), sota = pitch(201), shopkeeper = pitch(401);
    EXPECT_GT(mio, 200.0);
    EXPECT_GT(mio, sota * 1.2);
    // The pitch order requires 101 to be above 201 by at least 20%, and 201 above 401 by at least
    // 30%.
    EXPECT_GT(sota, shopkeeper * 1.3);
    // Both slot 0 and the slot just past kDemoVoicesPerSpeaker are empty, so a speaker's voices
    // are numbered 1 to kDemoVoicesPerSpeaker.
    EXPECT_TRUE(vt_demo_voice(100).empty());
    EXPECT_TRUE(vt_demo_voice(100 + kDemoVoicesPerSpeaker + 1).empty());
}

// The runner's --wav writes the run's whole mix as a 44,100 Hz stereo WAV, the
// same bytes on every run.
TEST(DemoSounds, RunnerWritesTheSameWavEveryRun) {
    const fs::path folder = fresh_temp_folder("vt_wav_run");
    std::vector<u8> runs[2];
    for (int i = 0; i < 2; ++i) {
        fs::path wav = folder / ("run" + std::to_string(i) + ".wav");
        // Both runs use the same folder and the same arguments, so any difference in the output
        // comes from the runner itself.
        ProcessResult r = run_process(std::string(VT_HEADLESS_EXE) + " --frames 30 --wav " +
                                      shell_quote(wav.string()) + " " + shell_quote(folder.string()));
        ASSERT_EQ(r.exit_code, 0) << r.output;
        ASSERT_TRUE(plat_read_all(wav.string(), runs[i]));
    }
    // 44 bytes is the length of a canonical WAV header, so the fields read below are present.
    ASSERT_GE(runs[0].size(), 44u);
    EXPECT_EQ(std::string(runs[0].begin(), runs[0].begin() + 4), "RIFF");
    EXPECT_EQ(runs[0][22], 2);                             // channels
    // The rate is stored little-endian, and its two low bytes are enough to hold 44,100.
    EXPECT_EQ(runs[0][24] | runs[0][25] << 8, 44100);      // rate
    // A stereo 16-bit stream at 44,100 Hz takes 176.4 bytes per ms; 30 × 17 × 176 = 89,760 bytes
    // of audio.
    EXPECT_GT(runs[0].size(), 44u + 30 * 17 * 176);        // about 30 frames of 17 ms
    EXPECT_TRUE(runs[0] == runs[1]);
}

}  // namespace
