// The demo game run headless in a folder of its own: the program started on an
// input journal, its game record, its system file's marks, frame checksums
// and the mixed sound's level. Shared by the whole-game tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_system_file.h"
#include "gfx/txt_glyph_cache.h"
#include "script/vm_game_state.h"
#include "support/run_process.h"
#include "vt_picture.h"
#include "support/temp_folder.h"

namespace demo_run {

namespace fs = std::filesystem;

inline const fs::path kContent = fs::path(VT_BINARY_DIR) / "demo_content";

inline std::vector<char> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DemoRun : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fresh_temp_folder("vt_demo_run");
        fs::create_directories(folder_ / "data");
        ASSERT_TRUE(fs::is_directory(kContent)) << "the demo content is built with the program";
        for (const auto& entry : fs::directory_iterator(kContent)) {
            const std::string name = entry.path().filename().string();
            // A glyph cache left in the built content by a played game is not
            // taken: it was drawn with whatever fonts that machine prefers.
            if (name == "save" || name == "data" || name == ".stamp" || name == "font.bin") continue;
            fs::create_symlink(entry.path(), folder_ / name);
        }
        for (const auto& entry : fs::directory_iterator(kContent / "data")) fs::create_symlink(entry.path(), folder_ / "data" / entry.path().filename());
    }

    // Runs the program for frames frame steps on a journal; the game record at the end.
    GameState run(int frames, const fs::path& journal, const std::string& options = "") {
        const fs::path dump = folder_ / "state.bin";
        fs::remove(dump);
        const bool builds_glyph_cache = !fs::exists(folder_ / "font.bin");
        ProcessResult result = run_process(shell_quote(VT_HEADLESS_EXE) + " --frames " + std::to_string(frames) +
                                               " --journal " + shell_quote(journal.string()) + options + " --dump-state " +
                                               shell_quote(dump.string()) + " " + shell_quote(folder_.string()),
                                           true);
        EXPECT_EQ(result.exit_code, 0) << result.output;
        output_ = without_glyph_cache_line(result.output, builds_glyph_cache);
        std::vector<char> bytes = read_bytes(dump);
        GameState state{};
        EXPECT_EQ(bytes.size(), sizeof(GameState));
        if (bytes.size() == sizeof state) std::memcpy(&state, bytes.data(), sizeof state);
        return state;
    }

    // A folder's first run names the font its glyph cache is drawn from, once;
    // the checks of a run's lines look at the rest.
    static std::string without_glyph_cache_line(const std::string& output, bool builds_glyph_cache) {
        std::istringstream lines(output);
        std::string rest;
        int named = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(kFontCacheSourceLine, 0) == 0) ++named;
            else rest += line + "\n";
        }
        EXPECT_EQ(named, builds_glyph_cache ? 1 : 0) << output;
        return rest;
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

    // A run that shows more than the quit prompt: every line of its output holds
    // one of the allowed texts (a message box with its answer, a report).
    void expect_output_among(const std::vector<std::string>& allowed) const {
        std::istringstream lines(output_);
        for (std::string line; std::getline(lines, line);) {
            bool known = false;
            for (const std::string& text : allowed) known = known || line.find(text) != std::string::npos;
            EXPECT_TRUE(known) << "unexpected line: " << line;
        }
    }
    int output_lines_with(const std::string& text) const {
        std::istringstream lines(output_);
        int count = 0;
        for (std::string line; std::getline(lines, line);) count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    // The system file as the last run left it; false when it is missing or of another size.
    bool read_system_file(ConfigRecord* config, SystemRecord* system) const {
        std::vector<char> file = read_bytes(folder_ / "save" / "save00.bin");
        if (file.size() != kSystemFileBytes) return false;
        std::memcpy(config, file.data(), sizeof *config);
        std::memcpy(system, file.data() + sizeof *config, sizeof *system);
        return true;
    }

    s16 system_var(int index) const {
        std::vector<char> file = read_bytes(folder_ / "save" / "save00.bin");
        if (file.size() != kSystemFileBytes) return -1;
        s16 value = 0;
        std::memcpy(&value, file.data() + sizeof(ConfigRecord) + offsetof(SystemRecord, system_vars) + 2 * index, 2);
        return value;
    }

    // The boxes of the run other than the closing quit prompt are these, in order
    // (each named by a part of its text).
    void expect_boxes(const std::vector<std::string>& expected) const {
        std::vector<std::string> boxes;
        std::istringstream lines(output_);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("[message box] ", 0) != 0) ADD_FAILURE() << "unexpected diagnostic: " << line;
            else if (line.find("Veltrane を終了しますか？") == std::string::npos) boxes.push_back(line);
        }
        ASSERT_EQ(boxes.size(), expected.size()) << output_;
        for (size_t i = 0; i < boxes.size(); ++i) EXPECT_NE(boxes[i].find(expected[i]), std::string::npos) << boxes[i];
    }

    // The system file's records as the last run left them (zero when it is missing).
    SystemRecord system_record() const {
        std::vector<char> file = read_bytes(folder_ / "save" / "save00.bin");
        SystemRecord record{};
        EXPECT_EQ(file.size(), kSystemFileBytes);
        if (file.size() == kSystemFileBytes) std::memcpy(&record, file.data() + sizeof(ConfigRecord), sizeof record);
        return record;
    }
    ConfigRecord config_record() const {
        std::vector<char> file = read_bytes(folder_ / "save" / "save00.bin");
        ConfigRecord record{};
        EXPECT_EQ(file.size(), kSystemFileBytes);
        if (file.size() == kSystemFileBytes) std::memcpy(&record, file.data(), sizeof record);
        return record;
    }

    // Writes one system variable into the system file the next run reads.
    void set_system_var(int index, s16 value) const {
        const fs::path path = folder_ / "save" / "save00.bin";
        std::vector<char> file = read_bytes(path);
        ASSERT_EQ(file.size(), kSystemFileBytes);
        std::memcpy(file.data() + sizeof(ConfigRecord) + offsetof(SystemRecord, system_vars) + 2 * index, &value, 2);
        std::ofstream(path, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
    }

    // A run of one frame: the folder then holds its glyph cache and a system file.
    void build_glyph_cache() {
        std::ofstream(folder_ / "empty.txt");
        run(1, folder_ / "empty.txt");
        ASSERT_TRUE(fs::exists(folder_ / "font.bin"));
    }

    fs::path folder_;
    std::string output_;
};

// The player's hand, frame by frame: the pointer parked at one place and a left
// click every six frames up to a last frame; the pointer can move once on the way,
// and one more click can come later on its own.
struct Hand {
    int park_x, park_y;         // from the first frame
    int move_frame = 0;         // 0: the pointer stays parked
    int moved_x = 0, moved_y = 0;
    int last_click = 0;
    int lone_click = 0;         // 0: none
};

inline std::string journal_of(const Hand& hand) {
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
    if (hand.lone_click != 0) out << hand.lone_click << " press left\n" << hand.lone_click + 2 << " release left\n";
    return out.str();
}

// The title's items are 36 pixels apart from y 335; the rows of a choice list 26
// apart from y 342, numbered from x 70. "New game" and the first row overlap at
// (230, 355), so the pointer moves to the row only once the story has begun.
constexpr int kTitleNewGameX = 230, kTitleNewGameY = 355;
constexpr int kTitleThirdItemX = 320, kTitleThirdItemY = 420;  // "extra" on both pages
constexpr int kStoryBegunFrame = 400;                          // the prologue is on screen
inline int choice_row_y(int row) { return 355 + 26 * row; }

// Clicking stops once the last line is passed. The closing slideshow waits for a
// click only once its first picture has faded in (about frame 3075): clicks before
// that fall in the story's fade to black and the slideshow's own fades, which take
// them. One click well inside the wait ends the show (else it runs its whole four
// minutes); the last picture then waits, not clicked away (the end returns to the title).
constexpr int kMainStoryLastClick = 2800, kSlideshowClick = 3300, kMainStoryFrames = 3400;
constexpr int kExtraScenarioLastClick = 620, kExtraScenarioFrames = 1000;

inline Hand main_story_hand(int row) {
    return Hand{kTitleNewGameX, kTitleNewGameY, kStoryBegunFrame, 100, choice_row_y(row), kMainStoryLastClick};
}

// The same hand through the story's end: the slideshow clicked away.
inline Hand whole_story_hand(int row) {
    Hand hand = main_story_hand(row);
    hand.lone_click = kSlideshowClick;
    return hand;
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

// FNV-1a over a dumped frame's RGB bytes.
inline u32 frame_checksum(const fs::path& png) {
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

// FNV-1a over the RGB bytes of a rectangle of a dumped frame.
inline u32 region_checksum(const fs::path& png, int x, int y, int w, int h) {
    vt_tools::RgbaImage image;
    std::string error;
    if (!vt_tools::read_png(png.string(), image, error)) {
        ADD_FAILURE() << png << ": " << error;
        return 0;
    }
    if (x < 0 || y < 0 || x + w > image.width || y + h > image.height) {
        ADD_FAILURE() << png << ": the rectangle leaves the frame";
        return 0;
    }
    u32 hash = 2166136261u;
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column)
            for (int c = 0; c < 3; ++c) hash = (hash ^ image.rgba[4 * (static_cast<size_t>(row) * image.width + column) + c]) * 16777619u;
    return hash;
}

// Journal lines: a left click at a place (the pointer moves there first) and a key tapped.
inline std::string click_at(int frame, int x, int y) {
    std::ostringstream out;
    out << frame << " move " << x << ' ' << y << '\n' << frame + 1 << " press left\n" << frame + 3 << " release left\n";
    return out.str();
}
inline std::string tap_key(int frame, const char* name) {
    std::ostringstream out;
    out << frame << " key down " << name << '\n' << frame + 1 << " key up " << name << '\n';
    return out.str();
}

struct GoldenFrame {
    int frame;
    const char* what;
    u32 checksum;
};

inline std::string dump_options(const fs::path& folder, const GoldenFrame* goldens, size_t count) {
    std::string options;
    for (size_t i = 0; i < count; ++i)
        options += " --dump-frame " + std::to_string(goldens[i].frame) + ":" +
                   shell_quote((folder / ("f" + std::to_string(goldens[i].frame) + ".png")).string());
    return options;
}

// VT_KEEP_FRAMES=FOLDER keeps a checked frame there, named by the test, the
// frame and its checksum, to look at a changed golden.
inline void keep_frame(const fs::path& png, const std::string& frame, u32 checksum) {
    const char* keep = std::getenv("VT_KEEP_FRAMES");
    if (keep == nullptr) return;
    std::error_code ec;
    fs::create_directories(keep, ec);
    std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');  // a parameterised test's name holds its case after a slash
    fs::copy_file(png, fs::path(keep) / (test + "_" + frame + "_" + std::to_string(checksum) + ".png"),
                  fs::copy_options::overwrite_existing, ec);
}

inline void expect_golden_frames(const fs::path& folder, const GoldenFrame* goldens, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const GoldenFrame& g = goldens[i];
        const fs::path png = folder / ("f" + std::to_string(g.frame) + ".png");
        const u32 checksum = frame_checksum(png);
        EXPECT_EQ(checksum, g.checksum) << g.what << " at frame " << g.frame;
        keep_frame(png, std::to_string(g.frame), checksum);
    }
}

// Root mean square level of the WAV's samples between two frame steps of 17 ms.
inline double wav_level(const std::vector<char>& file, int first_frame, int end_frame) {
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

}  // namespace demo_run
