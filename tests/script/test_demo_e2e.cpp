// The demo game end to end: the headless program runs the built demo content
// and its game record shows what the demo scripts computed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "script/vm_game_state.h"
#include "support/run_process.h"

TEST(DemoEndToEnd, ScriptsComputeCallAndShowTheirMessage) {
    std::filesystem::path dump = std::filesystem::path(testing::TempDir()) / ("vt_demo_e2e_state_" + std::to_string(::getpid()) + ".bin");
    std::filesystem::path journal = std::filesystem::path(testing::TempDir()) / ("vt_demo_e2e_journal_" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(dump);
    // After the logo, "new game" is picked on the title: the pointer on its item, then Enter.
    std::ofstream(journal) << "600 move 320 350\n610 key down RETURN\n612 key up RETURN\n";
    ProcessResult run = run_process(shell_quote(VT_HEADLESS_EXE) + " --frames 1000 --journal " +
                                        shell_quote(journal.string()) + " --dump-state " + shell_quote(dump.string()) +
                                        " " + shell_quote(VT_BINARY_DIR "/demo_content"),
                                    true);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    std::ifstream in(dump, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), sizeof(GameState));
    GameState state;
    std::memcpy(&state, bytes.data(), sizeof state);
    EXPECT_EQ(state.script_no, 1);
    EXPECT_EQ(state.game_vars[1], 6);
    EXPECT_EQ(state.game_vars[2], 40);
    EXPECT_EQ(state.game_vars[3], 1);     // the then-branch ran
    EXPECT_GE(state.game_vars[4], 0);     // random 0-5
    EXPECT_LE(state.game_vars[4], 5);
    EXPECT_EQ(state.game_vars[5], 1041);  // set in script 2, added to after the return
    EXPECT_EQ(state.call_depth, 0);
    EXPECT_EQ(state.message_id, 1);
}
