// The music and sound-effect commands: operands, loop selector, skip rules,
// fade durations and the waits for an effect's end.
#include <unistd.h>

#include <filesystem>

#include "app/app_system_file.h"
#include "audio/snd_channels.h"
#include "audio/snd_fades.h"
#include "audio/snd_ogg_stream.h"
#include "input/inp_keys.h"
#include "script/vm_message.h"
#include "script/vm_test_support.h"
#include "vt_ogg.h"

namespace fs = std::filesystem;
using namespace vt_test;

namespace {

// Serves both as the sample rate and, in the tone lengths, as a count of samples: kRate samples
// last 1 s, and kRate * 3 / 10 = 13230 samples last 0.3 s.
constexpr int kRate = 44100;

// A content folder with BGM 1 (a 1 s tone) and SE 1 (0.3 s), sound started on
// the calling thread as the virtual clock's thread.
class SoundCommands : public testing::Test {
protected:
    // Only writes content and resets globals. Sound is not started here: each test calls
    // start_sound itself, and the wait test restarts it for every case with that case's journal.
    void SetUp() override {
        folder_ = fresh_temp_folder("vt_sound_cmd");
        // The number in the file name is the one the commands take, so BGM00001 is BGM 1. _SE00001
        // is effect 1, which both effect channels play.
        write(folder_ / "data/BGM/BGM00001.OGG", vt_ogg_encode(vt_tone(441, 0.4, kRate, 2, kRate), 2, kRate));
        write(folder_ / "data/_SE/_SE00001.OGG",
              vt_ogg_encode(vt_tone(882, 0.3, kRate * 3 / 10, 1, kRate), 1, kRate));
        plat_set_game_folder(folder_.string());
        g_system_record = SystemRecord{};
        // Full volume with every channel on. At this level a playing stream's volume is 0, as the
        // fade-in test expects after a plain play.
        g_system_record.bgm_volume = g_system_record.se_volume = g_system_record.voice_volume = 127;
        g_system_record.bgm_on = g_system_record.se_on = g_system_record.voice_on = 1;
        g_game_state = GameState{};
        // The fades are globals that outlive a test, so each test starts with no fade on any
        // channel.
        g_bgm_fade = g_se1_fade = g_se0_fade = SoundFade{};
        g_input_held = g_input_pressed = 0;
        g_skip_mode = 0;
    }
    void TearDown() override {
        snd_shutdown();
        release_script();
        g_input_held = g_input_pressed = 0;
        g_skip_mode = 0;
        plat_set_game_folder("");
    }
    static void write(const fs::path& path, const std::vector<u8>& bytes) {
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(plat_write_all(path.string(), bytes.data(), bytes.size()));
    }
    // An empty journal gives no input events. The calling thread becomes the virtual clock's
    // thread, which the wait test measures with plat_time_ms. The app is marked active and not
    // quitting before snd_startup, which must return 0.
    static void start_sound(const std::string& journal = "") {
        HeadlessConfig config;
        std::string error;
        ASSERT_TRUE(headless_parse_journal(journal, config.events, error)) << error;
        headless_configure(config);
        plat_set_clock_thread();
        g_app_active = 1;
        g_quit_requested = 0;
        ASSERT_EQ(snd_startup(), 0);
    }
    // Runs the one command of source on the calling thread; true when it read
    // exactly its operands.
    bool run_command(const std::string& source) {
        // After use_script with 4, the program counter stands at 4, past the command's first four
        // bytes, and the opcode is byte 1. A handler that reads too few or too many operands
        // leaves pc short of or past the size.
        script_ = assemble(source);
        use_script(script_, 4);
        g_opcode_table.at(script_[1]).handler();
        return g_game_state.pc == script_.size();
    }
    fs::path folder_;
    std::vector<u8> script_;
};

// A cut needs se_cut_on_skip set and skipping, which is Ctrl held or skip mode. With cut 0 the
// effect plays while skipping. sel 1 gives loop 1, while sel 2 or no selector gives loop 0.
// Lengths fit frames = ms × 60 / 1000 rounded down, so 1000 ms gives 60 and 10 ms gives 0, which
// means no fade.
TEST_F(SoundCommands, EffectsFollowTheLoopSelectorAndTheSkipCut) {
    struct Case {
        const char* source;
        bool ctrl, skip_mode;
        int cut;
        int se1_no, se1_loop, se0_no, se0_loop;
        int fade_frames;  // channel 1 fade-in length, 0 none
    } cases[] = {
        {"se1 1", false, false, 0, 1, 0, 0, 0, 0},
        {"se1 1, sel 1", false, false, 0, 1, 1, 0, 0, 0},
        {"se1 1, sel 2", false, false, 0, 1, 0, 0, 0, 0},
        {"se0 1, sel 1", false, false, 0, 0, 0, 1, 1, 0},
        {"se1 1, sel 1", true, false, 1, 0, 0, 0, 0, 0},   // cut while Ctrl is held
        {"se0 1", false, true, 1, 0, 0, 0, 0, 0},          // cut in skip mode
        {"se1 1", true, false, 0, 1, 0, 0, 0, 0},          // no cut: plays while skipping
        {"se1_fadein 1, 1000, sel 1", false, false, 0, 1, 1, 0, 0, 60},
        {"se1_fadein 1, 1000", true, false, 0, 1, 0, 0, 0, 60},  // the fade-in also runs while skipping
        {"se1_fadein 1, 1000, sel 1", true, false, 1, 0, 0, 0, 0, 0},
        {"se1_fadein 1, 10", false, false, 0, 1, 0, 0, 0, 0},    // 0 frames: no fade
        {"se0_fadein 1, 500, sel 1", false, false, 0, 0, 0, 1, 1, 0},
    };
    start_sound();
    for (const Case& c : cases) {
        // Each case starts with both effect channels stopped and no fades, so nothing carries over
        // from the case before.
        snd_stop_se1();
        snd_stop_se0();
        g_se1_fade = g_se0_fade = SoundFade{};
        g_system_record.se_cut_on_skip = static_cast<u16>(c.cut);
        g_input_held = c.ctrl ? INP_CTRL : 0;
        g_skip_mode = c.skip_mode ? 1 : 0;
        EXPECT_TRUE(run_command(c.source)) << c.source;
        EXPECT_EQ(g_game_state.se1_no, c.se1_no) << c.source;
        // Whether channel 1 plays must agree with the number the command recorded. The loop flag
        // is checked only when something plays.
        EXPECT_EQ(snd_is_se1_playing(), c.se1_no != 0 ? 1 : 0) << c.source;
        if (c.se1_no != 0) {
            EXPECT_EQ(g_game_state.se1_loop, c.se1_loop) << c.source;
        }
        EXPECT_EQ(g_game_state.se0_no, c.se0_no) << c.source;
        if (c.se0_no != 0) {
            EXPECT_EQ(g_game_state.se0_loop, c.se0_loop) << c.source;
        }
        // Only channel 1's fade is checked inside the loop. Channel 0's fade is checked once,
        // after it.
        EXPECT_EQ(g_se1_fade.mode, c.fade_frames != 0 ? SOUND_FADE_IN : SOUND_FADE_NONE) << c.source;
        if (c.fade_frames != 0) {
            EXPECT_EQ(g_se1_fade.length, c.fade_frames) << c.source;
        }
    }
    // A fade-in on channel 0 of 500 ms runs over 30 frames.
    EXPECT_EQ(g_se0_fade.mode, SOUND_FADE_IN);
    // These are the last case's values, from se0_fadein 1, 500, sel 1, because every case clears
    // g_se0_fade before it runs.
    EXPECT_EQ(g_se0_fade.length, 30);
}

// Each case starts with BGM 1 playing and no fade, and skipping here means Ctrl held. A duration
// under one frame, or none, stops or plays at once. 60000 ms gives 60000 × 60 / 1000 = 3600
// frames, which needs the operand read as unsigned.
TEST_F(SoundCommands, BgmStartsFadesAndStops) {
    struct Case {
        const char* source;
        bool skipping;
        int bgm_no;           // after the command
        int fade_mode, fade_frames;
    } cases[] = {
        {"bgm 1", false, 1, SOUND_FADE_NONE, 0},
        {"bgm_fadein 1, 1000", false, 1, SOUND_FADE_IN, 60},
        {"bgm_fadein 1, 1000", true, 1, SOUND_FADE_NONE, 0},  // skipping plays at its level
        {"bgm_fadein 1", false, 1, SOUND_FADE_NONE, 0},
        {"bgm_stop 10", false, 0, SOUND_FADE_NONE, 0},         // 0 frames stops at once
        {"bgm_stop 1000", false, 1, SOUND_FADE_OUT, 60},
        {"bgm_stop 1000", true, 0, SOUND_FADE_NONE, 0},
        {"bgm_stop 60000", false, 1, SOUND_FADE_OUT, 3600},   // taken as unsigned
        {"bgm_stop", false, 0, SOUND_FADE_NONE, 0},
    };
    start_sound();
    for (const Case& c : cases) {
        // Ctrl is released before the play, so the previous case's Ctrl is not held while BGM 1
        // restarts.
        g_input_held = 0;
        snd_play_bgm(1);
        g_bgm_fade = SoundFade{};
        g_input_held = c.skipping ? INP_CTRL : 0;
        EXPECT_TRUE(run_command(c.source)) << c.source;
        EXPECT_EQ(g_game_state.bgm_no, c.bgm_no) << c.source;
        // The channel stays open exactly while the recorded number is nonzero, and that includes
        // the time a fade-out is running.
        EXPECT_EQ(snd_is_channel_open(kSoundBgm) != 0, c.bgm_no != 0) << c.source;
        EXPECT_EQ(g_bgm_fade.mode, c.fade_mode) << c.source;
        if (c.fade_mode != SOUND_FADE_NONE) {
            EXPECT_EQ(g_bgm_fade.length, c.fade_frames) << c.source;
        }
    }
}

// The three channels run in turn without being stopped. Each fade-in starts its stream at -5000,
// and the plain play that follows on the same channel must clear the fade and set the volume to 0.
TEST_F(SoundCommands, FadeInCommandsStartQuietAndAPlainPlayAfterThemCancelsTheFade) {
    start_sound();
    struct Case {
        const char* fade_in;
        const char* play;
        int channel;
        // Points at the global fade of the case's channel, so the checks read that fade after each
        // command.
        const SoundFade* fade;
    } cases[] = {
        {"bgm_fadein 1, 500", "bgm 1", kSoundBgm, &g_bgm_fade},
        {"se1_fadein 1, 500, sel 1", "se1 1, sel 1", kSoundSe1, &g_se1_fade},
        {"se0_fadein 1, 500, sel 1", "se0 1, sel 1", kSoundSe0, &g_se0_fade},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(run_command(c.fade_in)) << c.fade_in;
        EXPECT_EQ(c.fade->mode, SOUND_FADE_IN) << c.fade_in;
        EXPECT_EQ(c.fade->length, 30) << c.fade_in;
        EXPECT_EQ(g_ogg_streams[c.channel].volume, -5000) << c.fade_in;
        ASSERT_TRUE(run_command(c.play)) << c.play;
        EXPECT_EQ(c.fade->mode, SOUND_FADE_NONE) << c.play;
        EXPECT_EQ(g_ogg_streams[c.channel].volume, 0) << c.play << ": the configured level";
    }
}

TEST_F(SoundCommands, BgmFadeOutOf1000MsStopsAfterSixtyFrames) {
    start_sound();
    snd_play_bgm(1);
    ASSERT_TRUE(run_command("bgm_stop 1000"));
    int frames = 0;
    // snd_update_fades is called once per frame until the channel closes. The 200-frame cap ends
    // the loop if the channel never closes.
    while (snd_is_channel_open(kSoundBgm) != 0 && frames < 200) {
        snd_update_fades();
        ++frames;
    }
    EXPECT_EQ(frames, 61);  // 60 frames of falling level, then the stop
    // The stop at the end of the fade also clears the recorded BGM number.
    EXPECT_EQ(g_game_state.bgm_no, 0);
}

// Both effects loop, so only the command can end them. A fade-out with no duration, or one under a
// frame such as 10 ms, stops at once.
TEST_F(SoundCommands, StopsActOnTheirChannels) {
    struct Case {
        const char* source;
        bool se1_left, se0_left;
    } cases[] = {
        {"se1_stop", false, true},
        {"se0_stop", true, false},
        {"se_stop_all", false, false},
        {"se1_fadeout", false, true},
        {"se0_fadeout 10", true, false},
    };
    start_sound();
    for (const Case& c : cases) {
        snd_play_se1(1, 1);
        snd_play_se0(1, 1);
        EXPECT_TRUE(run_command(c.source)) << c.source;
        EXPECT_EQ(snd_is_se1_playing() != 0, c.se1_left) << c.source;
        EXPECT_EQ(snd_is_se0_playing() != 0, c.se0_left) << c.source;
    }
    // After the table, a fade-out long enough to last is checked: 1000 ms gives 60 frames.
    snd_play_se1(1, 1);
    ASSERT_TRUE(run_command("se1_fadeout 1000"));  // skipping does not matter to the fade-out
    EXPECT_EQ(g_se1_fade.mode, SOUND_FADE_OUT);
    EXPECT_EQ(g_se1_fade.length, 60);
}

// Each case restarts sound with its own journal, so the journal's events count from that start.
// Without input, a non-looping effect ends after its 0.3 s length, in 290 to 340 ms. Return, a
// left press, Ctrl or skip mode break the wait within the listed bounds.
TEST_F(SoundCommands, WaitsEndWithTheSoundOrWhenBrokenOff) {
    struct Case {
        const char* source;
        const char* journal;
        bool skip_mode;
        int loop;
        u32 min_ms, max_ms;  // virtual time the wait took
    } cases[] = {
        {"se1_wait", "", false, 0, 290, 340},
        {"se0_wait", "", false, 0, 290, 340},
        {"se_wait_both", "", false, 0, 290, 340},
        // A looping effect is let run out what its stream already holds, then ends.
        {"se1_wait", "", false, 1, 290, 3000},
        {"se_wait_both", "", false, 1, 290, 3000},
        {"se1_wait", "3 key down RETURN\n", false, 1, 30, 60},
        {"se1_wait", "3 press left\n", false, 1, 30, 60},
        {"se_wait_both", "3 key down LCONTROL\n", false, 1, 30, 60},
        {"se1_wait", "", true, 1, 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + std::string(" ") + c.journal);
        start_sound(c.journal);
        // The second argument is the loop flag. Both channels play in every case, even when the
        // command waits on only one of them.
        snd_play_se1(1, c.loop);
        snd_play_se0(1, c.loop);
        g_skip_mode = c.skip_mode ? 1 : 0;
        u32 start = plat_time_ms();
        EXPECT_TRUE(run_command(c.source));
        u32 took = plat_time_ms() - start;
        EXPECT_GE(took, c.min_ms);
        EXPECT_LE(took, c.max_ms);
        // Only the channels the command waits on must have stopped, and se_wait_both checks both.
        if (std::string(c.source) != "se0_wait") {
            EXPECT_EQ(snd_is_se1_playing(), 0);
        }
        if (std::string(c.source) != "se1_wait") {
            EXPECT_EQ(snd_is_se0_playing(), 0);
        }
        g_skip_mode = 0;
        // Sound is shut down after each case, so the next start_sound reads a fresh journal.
        snd_shutdown();
    }
}

}  // namespace
