// The demo game end to end, headless, played on input journals: from the opening
// logo through the title, every line and every branch of both choices to the last
// picture without a script error or an error box; the game record and the system
// file show the path taken; the extra scenario opens once the story has ended.
//
// Each run plays in a folder of its own that links the built content, so that
// its save folder is its own.
#include "demo_run_fixture.h"
#include "vt_demo_scenes.h"

namespace {

using namespace demo_run;

struct Branch {
    int row;           // the row clicked in both lists
    int search_began;  // v[30]
    int key_turned;    // v[31]
};

class DemoBranch : public DemoJourney, public testing::WithParamInterface<Branch> {};

// From the logo through "new game", every line and both choices to the last picture.
TEST_P(DemoBranch, MainStoryReachesItsLastPicture) {
    const Branch branch = GetParam();
    GameState state = play(whole_story_hand(branch.row), kMainStoryFrames);
    expect_clean_output();
    EXPECT_EQ(state.script_no, 300);
    EXPECT_EQ(state.game_vars[40], 3);  // three chapters finished
    EXPECT_EQ(state.game_vars[30], branch.search_began);
    EXPECT_EQ(state.game_vars[31], branch.key_turned);
    EXPECT_EQ(state.game_vars[42], 1);  // one ending in this game
    EXPECT_EQ(state.message_id, 3416);  // the last line of the story
    EXPECT_EQ(state.call_depth, 0);     // every chapter card returned
    EXPECT_EQ(state.fs_mode, 0);
    EXPECT_EQ(system_var(1), 1);  // the ending opened the title's second page

    // Read marks: the lines the story waited on, on this path and no other.
    for (int id : {3, 6, 8, 9, 1400, 3400, 3416}) EXPECT_TRUE(message_read(id)) << id;
    for (int b = 0; b < 3; ++b) {
        const bool taken = b == branch.row;
        EXPECT_EQ(message_read(1100 + 100 * b), taken) << b;  // the first lines of the places
        EXPECT_EQ(message_read(3100 + 100 * b), taken) << b;  // of who turned the key
        EXPECT_EQ(choice_taken(1 + b), taken) << b;
        EXPECT_EQ(choice_taken(4 + b), taken) << b;
    }
    EXPECT_FALSE(message_read(11001));  // the extra scenario is not played yet
    for (int entry : {0, 1, 2}) EXPECT_TRUE(gallery_seen(entry)) << entry;
    EXPECT_FALSE(gallery_seen(3));  // the hill a year later
}

// The third item of the second choice is offered only to who searched the shop.
INSTANTIATE_TEST_SUITE_P(EveryBranch, DemoBranch,
                         testing::Values(Branch{0, 1, 1}, Branch{1, 2, 2}, Branch{2, 3, 3}),
                         [](const testing::TestParamInfo<Branch>& info) { return "row" + std::to_string(info.param.row); });

// After the ending the title's third item opens the second page, whose third
// item starts the extra scenario; it plays to its last picture, which shows
// alone: the fade before it took the window, and the last line and name with it.
TEST_F(DemoJourney, ExtraScenarioOpensAfterTheEnding) {
    play(whole_story_hand(0), kMainStoryFrames);
    expect_clean_output();
    ASSERT_EQ(system_var(1), 1);
    const int last_frame = kExtraScenarioFrames - 1;
    const fs::path last_png = folder_ / "last.png";
    GameState state = play(Hand{kTitleThirdItemX, kTitleThirdItemY, 0, 0, 0, kExtraScenarioLastClick}, kExtraScenarioFrames,
                           " --dump-frame " + std::to_string(last_frame) + ":" + shell_quote(last_png.string()));
    expect_clean_output();
    vt_tools::RgbaImage shown, picture = vt_tools::demo_scene_image(vt_tools::kEventYearLater);
    std::string error;
    ASSERT_TRUE(vt_tools::read_png(last_png.string(), shown, error)) << error;
    ASSERT_EQ(shown.width, picture.width);
    ASSERT_EQ(shown.height, picture.height);
    int differing = 0;
    for (size_t i = 0; i < shown.rgba.size(); ++i) differing += i % 4 != 3 && shown.rgba[i] != picture.rgba[i];
    EXPECT_EQ(differing, 0) << "the last picture shows something over it";
    EXPECT_EQ(state.script_no, 11);
    EXPECT_EQ(state.message_id, 11011);
    EXPECT_GE(state.game_vars[5], 0);
    EXPECT_LE(state.game_vars[5], 2);
    EXPECT_EQ(state.fs_mode, 0);
    for (int id : {11001, 11005, 11011}) EXPECT_TRUE(message_read(id)) << id;
    EXPECT_TRUE(gallery_seen(3));
    EXPECT_TRUE(message_read(3416));  // the story's marks are kept
}

// The first choice stays on screen, the row under the pointer lit, until a pick.
TEST_F(DemoJourney, ChoiceWaitsForThePick) {
    const GoldenFrame goldens[] = {{1105, "the three places, the first lit", 4078856985u}};
    Hand hand = main_story_hand(0);
    hand.last_click = 1020;  // the last click passes the question: the list opens at frame 1019
    GameState state = play(hand, 1106, dump_options(folder_, goldens, std::size(goldens)));
    expect_clean_output();
    EXPECT_EQ(state.script_no, 100);
    EXPECT_EQ(state.choice_menu_open, 1);
    EXPECT_EQ(state.choice_count, 3);
    EXPECT_EQ(state.message_id, 1038);  // the question
    EXPECT_EQ(state.game_vars[30], 0);
    expect_golden_frames(folder_, goldens, std::size(goldens));
}

// Ctrl held from the prologue on passes every line, the full-screen pages and
// the chapter card without a click, and stops at the first choice: held from
// frame 300, the choice stands open at frame 600 (clicking through opens it at
// about frame 1,026, as in ChoiceWaitsForThePick).
TEST_F(DemoJourney, CtrlHeldSkipsToTheFirstChoice) {
    const fs::path journal = folder_ / "journal.txt";
    std::ofstream(journal) << journal_of(Hand{kTitleNewGameX, kTitleNewGameY, 0, 0, 0, 250}) << "300 key down LCONTROL\n";
    GameState state = run(600, journal);
    expect_clean_output();
    EXPECT_EQ(state.script_no, 100);
    EXPECT_EQ(state.choice_menu_open, 1);
    EXPECT_EQ(state.message_id, 1038);
    EXPECT_EQ(state.game_vars[30], 0);
}

// Home saves to the quick slot while a line waits ("saved" notice); the story
// goes on; the bar's quick-load button brings the saved line back.
TEST_F(DemoJourney, QuickSaveAndQuickLoad) {
    const GoldenFrame goldens[] = {{655, "the quick-save notice over the waiting line", 3258622134u}};
    const fs::path journal = folder_ / "journal.txt";
    Hand hand = main_story_hand(0);
    hand.last_click = 606;
    std::ostringstream more;
    more << "650 key down HOME\n651 key up HOME\n";
    for (int frame = 700; frame < 800; frame += 6) more << frame << " press left\n" << frame + 2 << " release left\n";
    more << "850 move 480 472\n860 press left\n862 release left\n900 move 100 355\n";  // the quick-load button
    std::ofstream(journal) << journal_of(hand) << more.str();
    GameState went_on = run(840, journal);
    expect_clean_output();
    GameState loaded = run(1000, journal, dump_options(folder_, goldens, std::size(goldens)));
    expect_clean_output();
    EXPECT_EQ(loaded.script_no, 100);
    EXPECT_EQ(loaded.message_id, 1017);  // the line waiting at the save
    EXPECT_NE(went_on.message_id, loaded.message_id);
    EXPECT_GT(went_on.pc, loaded.pc);
    expect_golden_frames(folder_, goldens, std::size(goldens));
}

// The wheel opens the backlog over a waiting voiced line; a click on Mio's line
// plays her voice again over the music; Esc goes back to the same waiting line.
TEST_F(DemoJourney, BacklogReplaysAVoice) {
    const GoldenFrame goldens[] = {{686, "the backlog, the pointer's line lit", 2439944214u}};
    Hand hand = main_story_hand(0);
    hand.last_click = 606;
    double levels[2] = {};
    for (int replay = 0; replay < 2; ++replay) {
        const fs::path journal = folder_ / "journal.txt";
        const fs::path wav = folder_ / "run.wav";
        std::ofstream(journal) << journal_of(hand) << "666 wheel 1\n"
                               << (replay ? "692 move 100 415\n696 press left\n698 release left\n" : "")
                               << "706 key down ESCAPE\n707 key up ESCAPE\n";
        std::string options = " --wav " + shell_quote(wav.string());
        if (replay) options += dump_options(folder_, goldens, std::size(goldens));
        GameState state = run(766, journal, options);
        expect_clean_output();
        EXPECT_EQ(state.message_id, 1017) << "replay " << replay;  // the line still waits
        levels[replay] = wav_level(read_bytes(wav), 696, 706);
    }
    EXPECT_GT(levels[0], 0.0);
    EXPECT_GT(levels[1], 1.5 * levels[0]);
    expect_golden_frames(folder_, goldens, std::size(goldens));
}

// Frames of a whole run against their checksums, and its mixed sound: as long as
// the run on the virtual clock (a frame step is 17 ms), heard all through the
// story, silent once the music has faded away before the last picture.
TEST_F(DemoJourney, FramesAndSoundOfTheStory) {
    constexpr int kStoryFrames = 3600;
    const GoldenFrame goldens[] = {
        {14, "the opening logo", 686481717u},
        {106, "the title coming in", 4174998258u},
        {200, "the title leaving, new game lit", 3870750857u},
        {360, "the first chapter card", 726943038u},
        {500, "Mio in the harbour town, a coloured word", 4158084456u},
        {1130, "the beach, its last line gone before the dusk veil comes down", 752324345u},
        {1324, "the second chapter card on a black page", 3507123969u},
        {1538, "Toko's room after the memory, the festival lights gone", 1253273958u},
        {1964, "the third chapter card on a black page", 826448365u},
        {3144, "the slideshow's first picture faded in: the harbour town remembered", 269827333u},
        {kStoryFrames - 1, "the last picture", 1247926601u},
    };
    // Sota and Toko on the festival beach: Sota's picture is as wide as his
    // layout, so no tile it lacks shows as a white box beside him (the fireflies
    // drift at random, so this frame is looked at, not summed).
    constexpr int kBeachFrame = 2034;
    const fs::path wav = folder_ / "run.wav";
    const fs::path beach = folder_ / "beach.png";
    GameState state = play(whole_story_hand(0), kStoryFrames,
                           " --wav " + shell_quote(wav.string()) + dump_options(folder_, goldens, std::size(goldens)) +
                               " --dump-frame " + std::to_string(kBeachFrame) + ":" + shell_quote(beach.string()));
    expect_clean_output();
    EXPECT_EQ(state.message_id, 3416);
    expect_golden_frames(folder_, goldens, std::size(goldens));
    vt_tools::RgbaImage frame;
    std::string error;
    ASSERT_TRUE(vt_tools::read_png(beach.string(), frame, error)) << error;
    int white = 0;
    for (int y = 0; y < 290; ++y)
        for (int x = 0; x < 640; ++x) {
            const u8* p = &frame.rgba[(static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 4];
            white += p[0] == 255 && p[1] == 255 && p[2] == 255;
        }
    EXPECT_LT(white, 2000) << "a white box over the beach";  // eyes and their highlights are a few hundred pixels; the box 37,120
    std::vector<char> file = read_bytes(wav);
    constexpr size_t kHeaderBytes = 44;
    ASSERT_GT(file.size(), kHeaderBytes);
    u16 channels = 0;
    u32 rate = 0;
    std::memcpy(&channels, file.data() + 22, 2);
    std::memcpy(&rate, file.data() + 24, 4);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 44100u);
    std::vector<s16> samples((file.size() - kHeaderBytes) / 2);
    std::memcpy(samples.data(), file.data() + kHeaderBytes, samples.size() * 2);
    constexpr size_t kSecond = 2 * 44100;
    // The slideshow's wait polls the input once as it begins and once as it ends
    // with no frame's time between: two polls of the run take no time.
    EXPECT_EQ(samples.size() / 2, static_cast<size_t>(kStoryFrames - 2) * 17 * 44100 / 1000);
    // Root mean square level of every five seconds from the prologue's music to the ending's.
    for (size_t start = 5 * kSecond; start + 5 * kSecond <= 45 * kSecond; start += 5 * kSecond) {
        double sum = 0;
        for (size_t i = start; i < start + 5 * kSecond; ++i) sum += double(samples[i]) * samples[i];
        EXPECT_GT(std::sqrt(sum / double(5 * kSecond)), 1000.0) << "second " << start / kSecond;
    }
    ASSERT_GT(samples.size(), 2 * kSecond);
    for (size_t i = samples.size() - 2 * kSecond; i < samples.size(); ++i) ASSERT_EQ(samples[i], 0) << "sample " << i;
}

// The window goes before a transition takes the whole screen: halfway through,
// the frame shows the two pictures and no window box, name or last line over
// them. The clicks stop at the line before the transition, so that none hurries it.
struct UnhurriedTransition {
    const char* name;
    int last_click;  // the last click passes the line before the transition
    GoldenFrame halfway;
};

void PrintTo(const UnhurriedTransition& transition, std::ostream* out) { *out << transition.name; }

class DemoTransition : public DemoJourney, public testing::WithParamInterface<UnhurriedTransition> {};

TEST_P(DemoTransition, ShowsNoWindowHalfway) {
    const UnhurriedTransition transition = GetParam();
    Hand hand = main_story_hand(0);
    hand.last_click = transition.last_click;
    play(hand, transition.halfway.frame + 1, dump_options(folder_, &transition.halfway, 1));
    expect_clean_output();
    expect_golden_frames(folder_, &transition.halfway, 1);
}

INSTANTIATE_TEST_SUITE_P(
    SceneChanges, DemoTransition,
    testing::Values(UnhurriedTransition{"WipeToTheLighthouse", 760, {804, "the town wiped away by the lighthouse", 2933628144u}},
                    UnhurriedTransition{"StripsOverTheMemory", 1520, {1556, "black strips closing over the festival", 3751707403u}}),
    [](const testing::TestParamInfo<UnhurriedTransition>& info) { return std::string(info.param.name); });

// Before any ending the title has two items: the third place does nothing and
// the game never starts.
TEST_F(DemoJourney, ExtraScenarioIsClosedBeforeTheEnding) {
    GameState state = play(Hand{kTitleThirdItemX, kTitleThirdItemY, 0, 0, 0, kExtraScenarioLastClick}, kExtraScenarioFrames);
    expect_clean_output();
    EXPECT_EQ(state.script_no, 1);
    EXPECT_EQ(state.message_id, 0);
    EXPECT_FALSE(message_read(11001));
}

}  // namespace
