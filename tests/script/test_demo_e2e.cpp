// The demo game end to end, headless: the story runs from the opening logo to
// its last picture without a script error or an error box, and its game record
// and system file show the path it took; the extra scenario likewise.
//
// Each run plays in a folder of its own that links the built content, so that
// its save folder is its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

#include "app/app_system_file.h"
#include "script/vm_game_state.h"
#include "support/run_process.h"
#include "vt_asm.h"

namespace fs = std::filesystem;

namespace {

const fs::path kContent = fs::path(VT_BINARY_DIR) / "demo_content";

std::vector<char> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The demo's scripts assembled from their sources, as the build does.
std::map<int, std::vector<u8>> demo_scripts() {
    std::map<int, std::string> sources;
    for (const auto& file : fs::directory_iterator(fs::path(VT_SOURCE_DIR) / "demo" / "scripts")) {
        std::ifstream in(file.path());
        std::ostringstream text;
        text << in.rdbuf();
        sources[std::stoi(file.path().stem().string())] = text.str();
    }
    std::map<int, std::vector<u8>> scripts;
    std::string error;
    EXPECT_TRUE(vt_assemble_scripts(sources, scripts, error)) << error;
    return scripts;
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

    // Puts a script in as a loose file, which the loader takes before the archive's entry.
    void replace_script(int number, const std::vector<u8>& bytes) {
        char name[32];
        std::snprintf(name, sizeof name, "TAK%05d.BIN", number);
        fs::create_directories(folder_ / "data" / "TAK");
        std::ofstream out(folder_ / "data" / "TAK" / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Runs the program for frames frame steps; the game record at the end.
    GameState run(int frames) {
        const fs::path dump = folder_ / "state.bin";
        ProcessResult result = run_process(shell_quote(VT_HEADLESS_EXE) + " --frames " + std::to_string(frames) +
                                               " --dump-state " + shell_quote(dump.string()) + " " + shell_quote(folder_.string()),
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

// With the screens standing in (messages and choices do not wait) the story runs
// straight through, taking the first choice of every list, to the last picture,
// which waits for the player.
TEST_F(DemoRun, MainStoryReachesItsLastPicture) {
    GameState state = run(3000);
    expect_clean_output();
    EXPECT_EQ(state.script_no, 300);
    EXPECT_EQ(state.game_vars[40], 3);   // three chapters finished
    EXPECT_EQ(state.game_vars[30], 1);   // the search began on the beach
    EXPECT_EQ(state.game_vars[31], 1);   // Toko turned the key
    EXPECT_EQ(state.game_vars[42], 1);   // one ending in this game
    EXPECT_EQ(state.message_id, 3416);   // the last line of the story
    EXPECT_EQ(state.call_depth, 0);      // every chapter card returned
    EXPECT_EQ(state.fs_mode, 0);
    EXPECT_EQ(system_var(1), 1);         // the ending opened the title's second page
}

// The extra scenario (script 11) played in the place of script 1, as the title starts it.
TEST_F(DemoRun, ExtraScenarioReachesItsLastPicture) {
    std::map<int, std::vector<u8>> scripts = demo_scripts();
    ASSERT_EQ(scripts.count(11), 1u);
    replace_script(1, scripts[11]);
    GameState state = run(1500);
    expect_clean_output();
    EXPECT_EQ(state.script_no, 1);
    EXPECT_EQ(state.message_id, 11011);
    EXPECT_GE(state.game_vars[5], 0);
    EXPECT_LE(state.game_vars[5], 2);
    EXPECT_EQ(state.fs_mode, 0);
}

}  // namespace
