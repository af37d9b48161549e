// The demo game end to end, headless, played on input journals: from the opening
// logo through the title, every line and every branch of both choices to the last
// picture without a script error or an error box; the game record and the system
// file show the path taken; the extra scenario opens once the story has ended.
//
// Each run plays in a folder of its own that links the built content, so that
// its save folder is its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "app/app_system_file.h"
#include "script/vm_game_state.h"
#include "support/run_process.h"
#include "vt_picture.h"

namespace fs = std::filesystem;

namespace {

const fs::path kContent = fs::path(VT_BINARY_DIR) / "demo_content";

std::vector<char> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DemoRun : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::path(testing::TempDir()) / ("vt_demo_run_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "data");
        ASSERT_TRUE(fs::is_directory(kContent)) << "the demo content is built with the program";
        for (const auto& entry : fs::directory_iterator(kContent)) {
            const std::string name = entry.path().filename().string();
            if (name == "save" || name == "data" || name == ".stamp") continue;
            fs::create_symlink(entry.path(), folder_ / name);
        }
        for (const auto& entry : fs::directory_iterator(kContent / "data")) fs::create_symlink(entry.path(), folder_ / "data" / entry.path().filename());
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Runs the program for frames frame steps on a journal; the game record at the end.
    GameState run(int frames, const fs::path& journal, const std::string& options = "") {
        const fs::path dump = folder_ / "state.bin";
        fs::remove(dump);
        ProcessResult result = run_process(shell_quote(VT_HEADLESS_EXE) + " --frames " + std::to_string(frames) +
                                               " --journal " + shell_quote(journal.string()) + options + " --dump-state " +
                                               shell_quote(dump.string()) + " " + shell_quote(folder_.string()),
                                           true);
        EXPECT_EQ(result.exit_code, 0) << result.output;
        output_ = result.output;
        std::vector<char> bytes = read_bytes(dump);
        GameState state{};
        EXPECT_EQ(bytes.size(), sizeof(GameState));
        if (bytes.size() == sizeof state) std::memcpy(&state, bytes.data(), sizeof state);
        return state;
    }

    // The only box of a good run is the quit prompt that ends it.
    void expect_clean_output() const {
        std::istringstream lines(output_);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("[message box] ", 0) == 0) {
                EXPECT_NE(line.find("Veltrane を終了しますか？"), std::string::npos) << line;
            } else {
                ADD_FAILURE() << "unexpected diagnostic: " << line;
            }
        }
    }

    s16 system_var(int index) const {
        std::vector<char> file = read_bytes(folder_ / "save" / "save00.bin");
        if (file.size() != kSystemFileBytes) return -1;
        s16 value = 0;
        std::memcpy(&value, file.data() + sizeof(ConfigRecord) + offsetof(SystemRecord, system_vars) + 2 * index, 2);
        return value;
    }

    fs::path folder_;
    std::string output_;
};

// The player's hand, frame by frame: the pointer parked at one place and a left
// click every six frames up to a last frame; the pointer can move once on the way.
struct Hand {
    int park_x, park_y;         // from the first frame
    int move_frame = 0;         // 0: the pointer stays parked
    int moved_x = 0, moved_y = 0;
    int last_click = 0;
};

std::string journal_of(const Hand& hand) {
    std::ostringstream out;
    out << "1 move " << hand.park_x << ' ' << hand.park_y << '\n';
    bool moved = hand.move_frame == 0;
    for (int frame = 10; frame < hand.last_click; frame += 6) {
        if (!moved && frame >= hand.move_frame) {
            out << hand.move_frame << " move " << hand.moved_x << ' ' << hand.moved_y << '\n';
            moved = true;
        }
        out << frame << " press left\n" << frame + 2 << " release left\n";
    }
    return out.str();
}

// The title's items are 36 pixels apart from y 335; the rows of a choice list 26
// apart from y 342, numbered from x 70. "New game" and the first row overlap at
// (230, 355), so the pointer moves to the row only once the story has begun.
constexpr int kTitleNewGameX = 230, kTitleNewGameY = 355;
constexpr int kTitleThirdItemX = 320, kTitleThirdItemY = 420;  // "extra" on both pages
constexpr int kStoryBegunFrame = 400;                          // the prologue is on screen
int choice_row_y(int row) { return 355 + 26 * row; }

// Clicking stops while the last picture waits: the last line is passed by then
// and the picture has not been clicked away (the end returns to the title).
constexpr int kMainStoryLastClick = 2800, kMainStoryFrames = 3200;
constexpr int kExtraScenarioLastClick = 620, kExtraScenarioFrames = 1000;

Hand main_story_hand(int row) {
    return Hand{kTitleNewGameX, kTitleNewGameY, kStoryBegunFrame, 100, choice_row_y(row), kMainStoryLastClick};
}

class DemoJourney : public DemoRun {
protected:
    GameState play(const Hand& hand, int frames, const std::string& options = "") {
        const fs::path journal = folder_ / "journal.txt";
        std::ofstream(journal) << journal_of(hand);
        return run(frames, journal, options);
    }
    bool seen(int offset, int capacity_bits, int id) const {
        std::vector<char> file = read_bytes(folder_ / "save" / "save00.bin");
        if (file.size() != kSystemFileBytes) return false;
        return app_test_seen_bit(reinterpret_cast<const u8*>(file.data() + sizeof(ConfigRecord) + offset), capacity_bits, id);
    }
    bool message_read(int id) const { return seen(offsetof(SystemRecord, message_seen), kMessageSeenBits, id); }
    bool choice_taken(int id) const { return seen(offsetof(SystemRecord, choice_seen), kChoiceSeenBits, id); }
    bool gallery_seen(int entry) const { return seen(offsetof(SystemRecord, gallery_seen), kGallerySeenBits, entry); }
};

struct Branch {
    int row;           // the row clicked in both lists
    int search_began;  // v[30]
    int key_turned;    // v[31]
};

class DemoBranch : public DemoJourney, public testing::WithParamInterface<Branch> {};

// From the logo through "new game", every line and both choices to the last picture.
TEST_P(DemoBranch, MainStoryReachesItsLastPicture) {
    const Branch branch = GetParam();
    GameState state = play(main_story_hand(branch.row), kMainStoryFrames);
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
// item starts the extra scenario; it plays to its last picture.
TEST_F(DemoJourney, ExtraScenarioOpensAfterTheEnding) {
    play(main_story_hand(0), kMainStoryFrames);
    expect_clean_output();
    ASSERT_EQ(system_var(1), 1);
    GameState state = play(Hand{kTitleThirdItemX, kTitleThirdItemY, 0, 0, 0, kExtraScenarioLastClick}, kExtraScenarioFrames);
    expect_clean_output();
    EXPECT_EQ(state.script_no, 11);
    EXPECT_EQ(state.message_id, 11011);
    EXPECT_GE(state.game_vars[5], 0);
    EXPECT_LE(state.game_vars[5], 2);
    EXPECT_EQ(state.fs_mode, 0);
    for (int id : {11001, 11005, 11011}) EXPECT_TRUE(message_read(id)) << id;
    EXPECT_TRUE(gallery_seen(3));
    EXPECT_TRUE(message_read(3416));  // the story's marks are kept
}

// FNV-1a over a dumped frame's RGB bytes.
u32 frame_checksum(const fs::path& png) {
    vt_tools::RgbaImage image;
    std::string error;
    if (!vt_tools::read_png(png.string(), image, error)) {
        ADD_FAILURE() << png << ": " << error;
        return 0;
    }
    u32 h = 2166136261u;
    for (size_t i = 0; i < image.rgba.size(); ++i)
        if (i % 4 != 3) h = (h ^ image.rgba[i]) * 16777619u;
    return h;
}

struct GoldenFrame {
    int frame;
    const char* what;
    u32 checksum;
};

std::string dump_options(const fs::path& folder, const GoldenFrame* goldens, size_t count) {
    std::string options;
    for (size_t i = 0; i < count; ++i)
        options += " --dump-frame " + std::to_string(goldens[i].frame) + ":" +
                   shell_quote((folder / ("f" + std::to_string(goldens[i].frame) + ".png")).string());
    return options;
}

void expect_golden_frames(const fs::path& folder, const GoldenFrame* goldens, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const GoldenFrame& g = goldens[i];
        EXPECT_EQ(frame_checksum(folder / ("f" + std::to_string(g.frame) + ".png")), g.checksum) << g.what << " at frame " << g.frame;
    }
}

// The first choice stays on screen, the row under the pointer lit, until a pick.
TEST_F(DemoJourney, ChoiceWaitsForThePick) {
    const GoldenFrame goldens[] = {{1099, "the three places, the first lit", 1322313972u}};
    Hand hand = main_story_hand(0);
    hand.last_click = 1020;  // the list has just opened
    GameState state = play(hand, 1100, dump_options(folder_, goldens, std::size(goldens)));
    expect_clean_output();
    EXPECT_EQ(state.script_no, 100);
    EXPECT_EQ(state.choice_menu_open, 1);
    EXPECT_EQ(state.choice_count, 3);
    EXPECT_EQ(state.message_id, 1038);  // the question
    EXPECT_EQ(state.game_vars[30], 0);
    expect_golden_frames(folder_, goldens, std::size(goldens));
}

// Ctrl held from the prologue on passes every line, the full-screen pages and
// the chapter card without a click, and stops at the first choice, which is
// reached in half the frames that clicking through takes.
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
    const GoldenFrame goldens[] = {{655, "the quick-save notice over the waiting line", 1768607168u}};
    const fs::path journal = folder_ / "journal.txt";
    Hand hand = main_story_hand(0);
    hand.last_click = 600;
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

// Root mean square level of the WAV's samples between two frame steps of 17 ms.
double wav_level(const std::vector<char>& file, int first_frame, int end_frame) {
    constexpr size_t kHeaderBytes = 44;
    const size_t first = kHeaderBytes + static_cast<size_t>(first_frame) * 17 * 44100 / 1000 * 4;
    const size_t end = kHeaderBytes + static_cast<size_t>(end_frame) * 17 * 44100 / 1000 * 4;
    if (end > file.size() || end <= first) return -1;
    double sum = 0;
    for (size_t at = first; at < end; at += 2) {
        s16 sample = 0;
        std::memcpy(&sample, file.data() + at, 2);
        sum += double(sample) * sample;
    }
    return std::sqrt(sum / double((end - first) / 2));
}

// The wheel opens the backlog over a waiting voiced line; a click on Mio's line
// plays her voice again over the music; Esc goes back to the same waiting line.
TEST_F(DemoJourney, BacklogReplaysAVoice) {
    const GoldenFrame goldens[] = {{680, "the backlog, the pointer's line lit", 2439944214u}};
    std::ofstream(folder_ / "empty.txt");
    run(1, folder_ / "empty.txt");  // the glyph cache, so that frames keep to the sound's clock
    Hand hand = main_story_hand(0);
    hand.last_click = 600;
    double levels[2] = {};
    for (int replay = 0; replay < 2; ++replay) {
        const fs::path journal = folder_ / "journal.txt";
        const fs::path wav = folder_ / "run.wav";
        std::ofstream(journal) << journal_of(hand) << "660 wheel 1\n"
                               << (replay ? "686 move 100 415\n690 press left\n692 release left\n" : "")
                               << "700 key down ESCAPE\n701 key up ESCAPE\n";
        std::string options = " --wav " + shell_quote(wav.string());
        if (replay) options += dump_options(folder_, goldens, std::size(goldens));
        GameState state = run(760, journal, options);
        expect_clean_output();
        EXPECT_EQ(state.message_id, 1017) << "replay " << replay;  // the line still waits
        levels[replay] = wav_level(read_bytes(wav), 690, 700);
    }
    EXPECT_GT(levels[0], 0.0);
    EXPECT_GT(levels[1], 1.5 * levels[0]);
    expect_golden_frames(folder_, goldens, std::size(goldens));
}

// Frames of a whole run against their checksums, and its mixed sound: at least as
// long as the run's frames on the virtual clock (a frame step is 17 ms), heard all through the
// story, silent once the music has faded away before the last picture.
TEST_F(DemoJourney, FramesAndSoundOfTheStory) {
    const GoldenFrame goldens[] = {
        {14, "the opening logo", 686481717u},
        {100, "the title coming in", 4174998258u},
        {200, "the title leaving, new game lit", 3870750857u},
        {360, "the first chapter card", 2472060854u},
        {500, "Mio in the harbour town, a coloured word", 574461634u},
    };
    // The glyph cache is built first: the game waits for its thread with virtual
    // sleeps, so a run that builds it starts its story later by the real time taken.
    std::ofstream(folder_ / "empty.txt");
    run(1, folder_ / "empty.txt");
    ASSERT_TRUE(fs::exists(folder_ / "font.bin"));
    const fs::path wav = folder_ / "run.wav";
    play(main_story_hand(0), kMainStoryFrames,
         " --wav " + shell_quote(wav.string()) + dump_options(folder_, goldens, std::size(goldens)));
    expect_clean_output();
    expect_golden_frames(folder_, goldens, std::size(goldens));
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
    // The closing slideshow runs on its own timer past the last click and its
    // frames are stepped by that timer, so the sound lasts at least the frames.
    EXPECT_GE(samples.size() / 2, static_cast<size_t>(kMainStoryFrames) * 17 * 44100 / 1000);
    // Root mean square level of every five seconds from the prologue's music to the ending's.
    for (size_t start = 5 * kSecond; start + 5 * kSecond <= 45 * kSecond; start += 5 * kSecond) {
        double sum = 0;
        for (size_t i = start; i < start + 5 * kSecond; ++i) sum += double(samples[i]) * samples[i];
        EXPECT_GT(std::sqrt(sum / double(5 * kSecond)), 1000.0) << "second " << start / kSecond;
    }
    ASSERT_GT(samples.size(), 2 * kSecond);
    for (size_t i = samples.size() - 2 * kSecond; i < samples.size(); ++i) ASSERT_EQ(samples[i], 0) << "sample " << i;
}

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
