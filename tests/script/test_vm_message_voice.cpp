// A voiced line in auto mode: the auto count starts only once the voice has finished.
#include "script/message_test_support.h"
#include "vt_ogg.h"

using namespace vt_test;

namespace {

constexpr int kVoiceRate = 22050;

// A voice of two seconds (about 118 frames) as voice 5 of the game folder.
void write_voice() {
    std::string folder = system_pictures_folder();
    std::filesystem::create_directories(folder + "/data/VCE");
    std::vector<u8> ogg = vt_ogg_encode(vt_tone(440, 0.3, 2 * kVoiceRate, 1, kVoiceRate), 1, kVoiceRate);
    EXPECT_TRUE(plat_write_all(folder + "/data/VCE/VCE00005.OGG", ogg.data(), ogg.size()));
}

// The auto button is clicked at the first message (which the click also ends);
// the second message carries voice 5 and is followed by v[1] = 1.
const char kScript[] =
    "name \"太郎\"\nmsg 1 \"あ\"\nset_voice 5\nname \"太郎\"\nmsg 2 \"い\"\nlet v[1], 1\n"
    "rest: wait 60000\njump @rest\n";
const char kJournal[] = "1 move 288 472\n10 press left\n11 release left\n";

}  // namespace

TEST(MessageVoice, AutoModeWaitsForTheVoiceThenItsFrames) {
    write_voice();
    reset_message_state();
    // Without the voice the auto count (180 frames) would have ended the line by frame 250.
    run_game(kScript, kJournal, 250);
    EXPECT_EQ(g_auto_mode, 1);
    EXPECT_EQ(g_game_state.message_id, 2);
    EXPECT_EQ(g_game_state.game_vars[1], 0) << "the voice still plays, or the count has only begun";
    ASSERT_GE(g_history_count, 4);
    EXPECT_EQ(g_history_lines[3].voice, 5);
    EXPECT_EQ(g_history_lines[1].voice, 0);

    reset_message_state();
    run_game(kScript, kJournal, 400);
    EXPECT_EQ(g_game_state.game_vars[1], 1) << "the line ended 180 frames after its voice";
    EXPECT_EQ(g_game_state.voice_no, 0) << "the line's voice is used up";
}

namespace {

// How many times the mix goes from silence to sound, in 10 ms blocks of the capture.
int sound_onsets(const std::vector<s16>& stereo) {
    const size_t block = 441 * 2;
    int onsets = 0;
    bool sounding = false;
    for (size_t at = 0; at + block <= stereo.size(); at += block) {
        double sum = 0;
        for (size_t i = at; i < at + block; ++i) sum += static_cast<double>(stereo[i]) * stereo[i];
        bool now = sum / static_cast<double>(block) > 1000.0 * 1000.0;
        if (now && !sounding) ++onsets;
        sounding = now;
    }
    return onsets;
}

}  // namespace

TEST(MessageVoice, BacklogPlaysTheVoiceOfTheLineUnderThePointer) {
    write_voice();
    struct Case {
        int pointer_y;  // row 0 holds the name, row 1 the voiced message
        int onsets;
    } cases[] = {{60, 2}, {34, 1}};
    for (const Case& c : cases) {
        reset_message_state();
        // The line's voice starts; the wheel opens the backlog, which silences it; the click replays it.
        std::string journal = "1 move 100 " + std::to_string(c.pointer_y) + "\n5 wheel 1\n20 press left\n21 release left\n";
        run_game("set_voice 5\nname \"太郎\"\nmsg 1 \"あ\"\nend\n", journal, 60);
        EXPECT_EQ(sound_onsets(headless_sound_capture()), c.onsets) << "pointer at y " << c.pointer_y;
    }
}
