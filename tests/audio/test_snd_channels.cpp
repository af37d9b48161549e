// The sound channels on the headless device: start-up, the mailbox and worker,
// play/stop/level/loop/query operations, fades, and sound being unavailable.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "app/app_system_file.h"
#include "content/arc_loader.h"
#include "audio/snd_channels.h"
#include "audio/snd_fades.h"
#include "gfx/gfx_anims.h"
#include "plat_file.h"
#include "plat_window.h"
#include "script/vm_game_state.h"
#include "sound_test_support.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;

void write_file(const fs::path& path, const std::vector<u8>& bytes) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(plat_write_all(path.string(), bytes.data(), bytes.size()));
}

// A content folder with BGM 1 (1 s looping tone), SE 1 (0.3 s), voice 1 (0.5 s).
class SoundChannels : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fresh_temp_folder("vt_sound");
        write_file(folder_ / "data/BGM/BGM00001.OGG",
                   vt_ogg_encode(vt_tone(441, 0.4, kRate, 2, kRate), 2, kRate));
        write_file(folder_ / "data/_SE/_SE00001.OGG",
                   vt_ogg_encode(vt_tone(882, 0.3, 22050 * 3 / 10, 1, 22050), 1, 22050));
        write_file(folder_ / "data/VCE/VCE00001.OGG",
                   vt_ogg_encode(vt_tone(300, 0.3, kRate / 2, 1, kRate), 1, kRate));
        plat_set_game_folder(folder_.string());
        g_system_record = SystemRecord{};
        g_system_record.bgm_volume = g_system_record.se_volume = g_system_record.voice_volume = 127;
        g_system_record.bgm_on = g_system_record.se_on = g_system_record.voice_on = 1;
        g_game_state = GameState{};
        g_bgm_fade = g_se1_fade = g_se0_fade = SoundFade{};
    }
    void TearDown() override {
        snd_shutdown();
        plat_set_game_folder("");
    }
    void start_sound(bool device = true) {
        HeadlessConfig config;
        config.sound_device = device;
        headless_configure(config);
        plat_set_clock_thread();
        ASSERT_EQ(snd_startup(), 0);
    }
    fs::path folder_;
};

TEST(SoundLevel, LevelRuleTable) {
    const struct {
        int level;
        s32 volume;
    } cases[] = {{127, 0}, {110, -670}, {90, -1457}, {70, -2245}, {1, -4961}, {0, -5000}, {300, 0}, {-4, -5000}};
    for (const auto& c : cases) EXPECT_EQ(snd_level_to_volume(c.level), c.volume) << "level " << c.level;
}

TEST_F(SoundChannels, PostReturnsOnlyAfterTheWorkerCarriedItOut) {
    start_sound();
    ASSERT_TRUE(snd_available());
    for (int i = 0; i < 50; ++i) {
        snd_set_channel_volume(4, -10 * i);
        ASSERT_EQ(g_sound_mailbox[4].command.load(), 0u);
        ASSERT_EQ(g_ogg_streams[4].volume, -10 * i);
    }
    snd_set_channel_volume(5, -20000);  // clamped
    EXPECT_EQ(g_ogg_streams[5].volume, -10000);
}

TEST_F(SoundChannels, BgmPlaysLoopsAndStops) {
    start_sound();
    snd_play_bgm(1);
    EXPECT_EQ(g_game_state.bgm_no, 1);
    EXPECT_EQ(snd_is_channel_open(kSoundBgm), 1);
    plat_sleep_ms(2500);
    EXPECT_EQ(snd_is_channel_open(kSoundBgm), 1);  // looping
    snd_stop_bgm();
    EXPECT_EQ(snd_is_channel_open(kSoundBgm), 0);
    EXPECT_EQ(g_game_state.bgm_no, 0);
    std::vector<s16> mix = headless_sound_capture();
    const double full = 0.4 * 32767 / std::sqrt(2.0);
    EXPECT_NEAR(rms(mix, 100 * 441 / 10, 2400 * 441 / 10, 0), full, full * 0.05);
    // A number without an entry stops the music and leaves bgm_no at 0.
    snd_play_bgm(1);
    snd_play_bgm(99);
    EXPECT_EQ(snd_is_channel_open(kSoundBgm), 0);
    EXPECT_EQ(g_game_state.bgm_no, 0);
}

// A sound entry that is there but cannot be played says so in one line naming
// its type and number; the channel stays silent. A missing entry stays silent.
TEST_F(SoundChannels, EveryRefusedSoundSaysWhatIsWrongInOneLine) {
    const std::vector<u8> ogg = vt_ogg_encode(vt_tone(441, 0.4, kRate / 4, 1, kRate), 1, kRate);
    std::vector<u8> damaged_headers = ogg;
    for (size_t i = 28; i < 60 && i < damaged_headers.size(); ++i) damaged_headers[i] ^= 0x5A;
    write_file(folder_ / "data/BGM/BGM00002.OGG", {'R', 'I', 'F', 'F', 0, 0, 0, 0});
    write_file(folder_ / "data/_SE/_SE00002.OGG", std::vector<u8>(ogg.begin(), ogg.begin() + 40));
    write_file(folder_ / "data/VCE/VCE00002.OGG", damaged_headers);
    const char* kWhy = " cannot be played: not an Ogg Vorbis stream, or its headers are damaged\n";
    const struct {
        const char* name;
        void (*play)();
        int channel;
        std::string line;
    } cases[] = {
        {"music of another format", [] { snd_play_bgm(2); }, kSoundBgm, std::string("BGM00002") + kWhy},
        {"sound effect cut short", [] { snd_play_se1(2, 0); }, kSoundSe1, std::string("_SE00002") + kWhy},
        {"voice with damaged headers", [] { snd_play_voice(2); }, kSoundVoice, std::string("VCE00002") + kWhy},
        {"missing music", [] { snd_play_bgm(40); }, kSoundBgm, ""},
    };
    start_sound();
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        c.play();
        const std::string printed = testing::internal::GetCapturedStdout();
        if (c.line.empty()) EXPECT_EQ(printed.find("cannot be played"), std::string::npos) << c.name << ": " << printed;
        else EXPECT_EQ(printed, c.line) << c.name;
        EXPECT_EQ(snd_is_channel_open(c.channel), 0) << c.name;
    }
}

TEST_F(SoundChannels, OneShotsEndWithTheirSoundOnTheVirtualClock) {
    start_sound();
    u32 start = plat_time_ms();
    snd_play_voice(1);
    snd_play_se1(1, 0);
    EXPECT_EQ(g_game_state.se1_no, 1);
    EXPECT_EQ(g_game_state.se1_loop, 0);
    u32 voice_end = 0, se_end = 0;
    while (plat_time_ms() - start < 1000) {
        plat_sleep_ms(1);
        if (se_end == 0 && snd_is_se1_playing() == 0) se_end = plat_time_ms() - start;
        if (voice_end == 0 && snd_is_voice_playing() == 0) voice_end = plat_time_ms() - start;
    }
    EXPECT_GE(se_end, 300u);
    EXPECT_LE(se_end, 302u);
    EXPECT_GE(voice_end, 500u);
    EXPECT_LE(voice_end, 502u);
    EXPECT_EQ(g_game_state.se1_no, 1);  // an effect that ended keeps its number
}

TEST_F(SoundChannels, PlayOnABusyChannelRestartsAndLoopFlagEndsALoop) {
    start_sound();
    snd_play_se0(1, 1);
    EXPECT_EQ(g_game_state.se0_loop, 1);
    plat_sleep_ms(700);
    EXPECT_EQ(snd_is_se0_playing(), 1);
    u32 restart = plat_time_ms();
    snd_play_se0(1, 1);  // restarts from the beginning
    EXPECT_EQ(g_ogg_streams[kSoundSe0].bytes_played, 0u);
    plat_sleep_ms(100);
    snd_set_se0_loop(0);
    // What is decoded ahead still plays; the sound then ends at the end of a pass (0.3 s each).
    u32 ended = 0;
    while (ended == 0 && plat_time_ms() - restart < 5000) {
        plat_sleep_ms(1);
        if (snd_is_se0_playing() == 0) ended = plat_time_ms() - restart;
    }
    ASSERT_NE(ended, 0u);
    EXPECT_LE(ended % 300, 2u) << ended;
}

TEST_F(SoundChannels, OffSwitchLeavesThePlayingSoundAlone) {
    start_sound();
    snd_play_bgm(1);
    g_system_record.bgm_on = 0;
    snd_play_bgm(1);
    snd_play_bgm_once(1);
    EXPECT_EQ(snd_is_channel_open(kSoundBgm), 1);
    EXPECT_EQ(g_game_state.bgm_no, 1);
}

TEST_F(SoundChannels, UnavailableSoundMakesEverythingInert) {
    start_sound(false);
    EXPECT_FALSE(snd_available());
    std::vector<HeadlessMessageBox> boxes = headless_message_boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Not Create DirectSound Object 1");
    EXPECT_EQ(boxes[1].caption, "Sound");
    EXPECT_EQ(boxes[1].text.rfind("Not Init Sound!\n", 0), 0u);
    g_game_state.bgm_no = 7;
    snd_play_bgm(1);
    snd_play_voice(1);
    snd_play_se1(1, 1);
    snd_play_se0(1, 0);
    snd_set_bgm_level(10);
    snd_set_se1_loop(1);
    snd_fade_bgm(10, 1);
    for (int i = 0; i < 20; ++i) snd_update_fades();
    // A mouth track running on character slot 1 is left to end by itself.
    g_anim_slots[1].shown = 1;
    gfx_set_anim_track(1, 1, 642, 0, 1);
    snd_stop_bgm();
    snd_stop_se1();
    snd_stop_voice();
    EXPECT_EQ(g_anim_slots[1].track_sprite[1], 642);
    EXPECT_EQ(g_anim_slots[1].playing[1], 1);
    gfx_set_anim_track(1, 1, -1, 0, 0);
    g_anim_slots[1] = AnimSlot{};
    EXPECT_EQ(g_game_state.bgm_no, 7);
    EXPECT_EQ(g_game_state.se1_no, 0);
    EXPECT_EQ(snd_is_voice_playing() + snd_is_se1_playing() + snd_is_se0_playing(), 0);
    EXPECT_EQ(g_bgm_fade.elapsed, 20);  // the fade step only counts frames
    EXPECT_TRUE(headless_sound_capture().empty());
}

TEST_F(SoundChannels, CancelWithoutADeviceEndsStartUp) {
    HeadlessConfig config;
    config.sound_device = false;
    // The device error box takes the first answer, the question the second.
    for (PlatAnswer a : {PlatAnswer::ok, PlatAnswer::cancel}) {
        HeadlessEvent answer;
        answer.frame = 1;
        answer.kind = HeadlessEvent::Kind::answer;
        answer.answer = static_cast<int>(a);
        config.events.push_back(answer);
    }
    headless_configure(config);
    headless_begin_frame();
    EXPECT_EQ(snd_startup(), 2);
    EXPECT_FALSE(snd_available());
}

// The start-up's boxes name the step of the device that failed, and one line on
// standard error says why; the question's answer decides whether the game goes
// on without sound (OK) or start-up ends (Cancel).
TEST_F(SoundChannels, StartUpBoxesAndLineNameTheDeviceStepThatFailed) {
    const std::string kLine = "veltrane: no sound: ";
    const struct {
        const char* name;
        bool device, format_refused;
        PlatAnswer answer;     // to the question whether to go on without sound
        const char* box;       // the "DirectSound" box, null when none
        std::string line;      // the start of the line, after "veltrane: no sound: "; empty when none
        int result;
    } cases[] = {
        {"no device, OK", false, false, PlatAnswer::ok, "Not Create DirectSound Object 1",
         "cannot open the default sound device (headless sound device): ", 0},
        {"no device, Cancel", false, false, PlatAnswer::cancel, "Not Create DirectSound Object 1",
         "cannot open the default sound device (headless sound device): ", 2},
        {"format refused, OK", true, true, PlatAnswer::ok, "Not Set Primary Buffer 2",
         "the default sound device refuses 44100 Hz, 2 channels (headless sound device): ", 0},
        {"format refused, Cancel", true, true, PlatAnswer::cancel, "Not Set Primary Buffer 2",
         "the default sound device refuses 44100 Hz, 2 channels (headless sound device): ", 2},
        {"a device that takes the format", true, false, PlatAnswer::cancel, nullptr, "", 0},
    };
    for (const auto& c : cases) {
        HeadlessConfig config;
        config.sound_device = c.device;
        config.sound_format_refused = c.format_refused;
        for (PlatAnswer a : {PlatAnswer::ok, c.answer}) {
            HeadlessEvent answer;
            answer.kind = HeadlessEvent::Kind::answer;
            answer.answer = static_cast<int>(a);
            config.events.push_back(answer);
        }
        headless_configure(config);
        plat_set_clock_thread();
        testing::internal::CaptureStderr();
        const int result = snd_startup();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(snd_available(), c.box == nullptr) << c.name;
        const std::vector<HeadlessMessageBox> boxes = headless_message_boxes();
        if (c.box == nullptr) {
            EXPECT_TRUE(boxes.empty()) << c.name;
            EXPECT_EQ(said.find(kLine), std::string::npos) << c.name << ": " << said;
        } else {
            ASSERT_EQ(boxes.size(), 2u) << c.name;
            EXPECT_EQ(boxes[0].caption, "DirectSound") << c.name;
            EXPECT_EQ(boxes[0].text, c.box) << c.name;
            EXPECT_EQ(boxes[1].caption, "Sound") << c.name;
            EXPECT_EQ(boxes[1].text.rfind("Not Init Sound!\n", 0), 0u) << c.name;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.name << ": " << said;
            EXPECT_EQ(said.rfind(kLine + c.line, 0), 0u) << c.name << ": " << said;
            EXPECT_GT(said.size(), kLine.size() + c.line.size() + 1) << c.name << ": the reason is missing: " << said;
        }
        snd_shutdown();
    }
}

// Reads a BGM fade's volume after each frame step.
std::vector<s32> fade_volumes(int frames) {
    std::vector<s32> out;
    for (int i = 0; i < frames; ++i) {
        snd_update_fades();
        out.push_back(g_ogg_streams[kSoundBgm].volume);
    }
    return out;
}

TEST_F(SoundChannels, FadeInAndOutFollowTheLevelTable) {
    start_sound();
    snd_play_bgm(1);
    snd_fade_bgm(30, 1);
    EXPECT_EQ(g_ogg_streams[kSoundBgm].volume, -5000);
    std::vector<s32> in = fade_volumes(30);
    EXPECT_EQ(g_bgm_fade.mode, SOUND_FADE_IN);
    in.push_back(fade_volumes(1)[0]);
    EXPECT_EQ(in[0], snd_level_to_volume(4));
    EXPECT_EQ(in[1], snd_level_to_volume(8));
    EXPECT_EQ(in[14], -2520);
    EXPECT_EQ(in[28], -197);
    EXPECT_EQ(in[29], 0);
    EXPECT_EQ(in[30], 0);  // frame 31 ends the fade at the level
    EXPECT_EQ(g_bgm_fade.mode, SOUND_FADE_NONE);

    g_system_record.bgm_volume = 70;
    snd_set_bgm_level(70);
    snd_fade_bgm(100, 0);
    snd_set_bgm_level(127);  // ignored while the fade runs
    std::vector<s32> out;
    for (int frame = 1; frame <= 101; ++frame) {
        snd_update_fades();
        out.push_back(g_ogg_streams[kSoundBgm].volume);
        ASSERT_EQ(snd_is_channel_open(kSoundBgm), 1) << "frame " << frame;
    }
    EXPECT_EQ(out[0], snd_level_to_volume(70 * 99 / 100));
    EXPECT_EQ(out[98], -5000);   // frames 99 to 101 hold level 0
    EXPECT_EQ(out[100], -5000);
    snd_update_fades();          // frame 102 stops the channel
    EXPECT_EQ(snd_is_channel_open(kSoundBgm), 0);
    EXPECT_EQ(g_game_state.bgm_no, 0);
    EXPECT_EQ(g_bgm_fade.mode, SOUND_FADE_NONE);
}

TEST_F(SoundChannels, ZeroFrameFadeOutStopsOnItsSecondStep) {
    start_sound();
    snd_play_se1(1, 1);
    snd_fade_se1(0, 0);
    snd_update_fades();
    EXPECT_EQ(g_ogg_streams[kSoundSe1].volume, -5000);
    EXPECT_EQ(snd_is_se1_playing(), 1);
    snd_update_fades();
    EXPECT_EQ(snd_is_se1_playing(), 0);
    EXPECT_EQ(g_game_state.se1_no, 0);
}

TEST_F(SoundChannels, EveryPlayCancelsTheFadeAndAQuietPlayOpensAtTheLowestLevel) {
    start_sound();
    // Plain plays in the frame after a fade-in: the fade is gone and the sound plays at its level.
    snd_fade_bgm(30, 1);
    snd_play_bgm(1);
    EXPECT_EQ(g_bgm_fade.mode, SOUND_FADE_NONE);
    EXPECT_EQ(g_ogg_streams[kSoundBgm].volume, 0);
    snd_play_bgm(1);
    EXPECT_EQ(g_bgm_fade.mode, SOUND_FADE_NONE);
    EXPECT_EQ(g_ogg_streams[kSoundBgm].volume, 0);
    snd_set_bgm_level(64);
    EXPECT_EQ(g_ogg_streams[kSoundBgm].volume, snd_level_to_volume(64)) << "the level setter works again";
    // The fade-in commands' play: opened quiet, cancelling an earlier fade, which
    // the command's own fade then replaces.
    struct Case {
        const char* what;
        void (*play)();
        int channel;
        const SoundFade* fade;
    } cases[] = {
        {"bgm", [] { snd_play_bgm_quiet(1); }, kSoundBgm, &g_bgm_fade},
        {"se1", [] { snd_play_se1_quiet(1, 1); }, kSoundSe1, &g_se1_fade},
        {"se0", [] { snd_play_se0_quiet(1, 1); }, kSoundSe0, &g_se0_fade},
    };
    for (const Case& c : cases) {
        snd_fade_bgm(30, 0);
        snd_fade_se1(30, 0);
        snd_fade_se0(30, 0);
        c.play();
        EXPECT_EQ(c.fade->mode, SOUND_FADE_NONE) << c.what;
        EXPECT_EQ(g_ogg_streams[c.channel].volume, -5000) << c.what;
        EXPECT_EQ(snd_is_channel_open(c.channel), 1) << c.what;
    }
}

// The worker ends one-shots while the poster starts new plays on the same
// channel, on threads that really run side by side (the clock has its own thread).
TEST_F(SoundChannels, OneShotEndingDuringANewPlayIsSafe) {
    headless_configure(HeadlessConfig{});
    std::atomic<bool> stop{false};
    std::thread clock([&] {
        plat_set_clock_thread();
        while (!stop.load()) plat_sleep_ms(1);
    });
    ASSERT_EQ(snd_startup(), 0);
    for (int i = 0; i < 30; ++i) {
        u32 start = plat_time_ms();
        snd_play_se1(1, 0);
        // Play the next one around the moment this one (0.3 s) ends.
        while (plat_time_ms() - start < 296u + static_cast<u32>(i % 8)) plat_sleep_ms(0);
    }
    // Whether the last of those is still playing depends on where the running
    // clock stood; with the clock at rest a new play must be playing.
    stop.store(true);
    clock.join();
    plat_set_clock_thread();
    snd_play_se1(1, 0);
    EXPECT_EQ(snd_is_se1_playing(), 1) << "the channel plays after the races";
}

// The same calls on the same clock give the same mix, worker thread and all.
std::vector<s16> scripted_run() {
    HeadlessConfig config;
    headless_configure(config);
    plat_set_clock_thread();
    EXPECT_EQ(snd_startup(), 0);
    snd_play_bgm(1);
    for (int frame = 0; frame < 150; ++frame) {
        if (frame == 10) snd_play_se1(1, 0);
        if (frame == 20) snd_play_voice(1);
        if (frame == 60) snd_fade_bgm(40, 0);
        if (frame == 70 && snd_is_voice_playing() == 0) snd_play_se0(1, 0);
        snd_update_fades();
        plat_sleep_ms(17);
    }
    snd_shutdown();
    return headless_sound_capture();
}

TEST_F(SoundChannels, CaptureIsTheSameOnEveryRun) {
    std::vector<s16> first = scripted_run();
    std::vector<s16> second = scripted_run();
    ASSERT_EQ(first.size(), size_t{150 * 17} * 441 / 10 * 2);
    EXPECT_TRUE(first == second);
    EXPECT_GT(rms(first, 0, first.size() / 2, 0), 1000.0);
}

}  // namespace
