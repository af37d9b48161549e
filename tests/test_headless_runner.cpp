// The headless runner's command line: options, errors, the quit at the frame limit and the state dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>

#include <map>
#include <vector>

#include "gfx/txt_glyph_cache.h"
#include "plat_file.h"
#include "script/vm_game_state.h"
#include "support/run_process.h"
#include "support/temp_folder.h"
#include "vt_asm.h"

namespace fs = std::filesystem;

namespace {

fs::path make_folder(const std::string& name) { return fresh_temp_folder("vt_runner_" + name); }

std::string runner() { return shell_quote(VT_HEADLESS_EXE); }

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(HeadlessRunner, RejectsBadCommandLines) {
    fs::path dir = make_folder("bad");
    const std::string cases[] = {
        "",                                         // no content folder
        "--frames",                                 // option without its value
        "--frames ten " + shell_quote(dir),         // not a number
        "--bogus " + shell_quote(dir),              // unknown option
        shell_quote(dir) + " " + shell_quote(dir),  // two folders
        shell_quote((dir / "missing").string()),    // no such folder
        "--journal " + shell_quote((dir / "none.txt").string()) + " " + shell_quote(dir),
    };
    for (const std::string& args : cases) {
        ProcessResult r = run_process(runner() + " " + args, true);
        EXPECT_EQ(r.exit_code, 2) << args << "\n" << r.output;
    }
}

TEST(HeadlessRunner, BadJournalLineIsReportedWithItsNumber) {
    fs::path dir = make_folder("journal");
    std::ofstream(dir / "j.txt") << "1 key down RETURN\n2 fly\n";
    ProcessResult r = run_process(runner() + " --journal " + shell_quote((dir / "j.txt").string()) + " " +
                                      shell_quote(dir.string()),
                                  true);
    EXPECT_EQ(r.exit_code, 2) << r.output;
    EXPECT_NE(r.output.find("journal line 2"), std::string::npos) << r.output;
}

TEST(HeadlessRunner, HelpPrintsTheUsageAndSucceeds) {
    ProcessResult r = run_process(runner() + " --help");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output.rfind("usage: veltrane_headless", 0), 0u) << r.output;
}

// Assembles scripts into folder/data/TAK, where the loader finds loose scripts.
void write_scripts(const fs::path& folder, const std::map<int, std::string>& sources) {
    std::map<int, std::vector<u8>> scripts;
    std::string error;
    ASSERT_TRUE(vt_assemble_scripts(sources, scripts, error)) << error;
    fs::remove_all(folder / "data" / "TAK");
    fs::create_directories(folder / "data" / "TAK");
    for (const auto& [number, bytes] : scripts) {
        char name[32];
        std::snprintf(name, sizeof name, "TAK%05d.BIN", number);
        ASSERT_TRUE(plat_write_all((folder / "data" / "TAK" / name).string(), bytes.data(), bytes.size()));
    }
}

// A script that never waits steps no frame, yet --frames still ends the run
// (through the quit prompt, exit 0) with the loop's work in the state.
TEST(HeadlessRunner, FrameLimitEndsAScriptThatNeverWaits) {
    fs::path dir = make_folder("frameless");
    // The folder has no pictures: the title answers Enter with the pointer on "new game".
    std::string journal = "1 move 320 350\n";
    for (int frame = 20; frame < 400; frame += 20)
        journal += std::to_string(frame) + " key down RETURN\n" + std::to_string(frame + 1) + " key up RETURN\n";
    std::ofstream(dir / "j.txt") << journal;
    const std::map<int, std::string> cases[] = {
        {{1, "top: add v[1], 1\njump @top"}},
        {{1, "add v[1], 1\njump 2"}, {2, "add v[1], 1\njump 1"}},
    };
    for (const auto& scripts : cases) {
        write_scripts(dir, scripts);
        fs::path out = dir / "state.bin";
        fs::remove(out);
        // timeout: a run that never ends fails here instead of hanging the suite.
        ProcessResult r = run_process("timeout 120 " + runner() + " --frames 400 --journal " +
                                          shell_quote((dir / "j.txt").string()) + " --dump-state " +
                                          shell_quote(out.string()) + " " + shell_quote(dir.string()),
                                      true);
        EXPECT_EQ(r.exit_code, 0) << scripts.begin()->second << "\n" << r.output;
        std::string state = read_file(out);
        ASSERT_EQ(state.size(), sizeof(GameState));
        s16 counter = 0;
        std::memcpy(&counter, state.data() + offsetof(GameState, game_vars) + 2, 2);
        EXPECT_NE(counter, 0) << "the loop ran: " << scripts.begin()->second;
    }
}

// Two first runs (no font.bin yet, so each builds its glyph cache) in fresh
// folders give the same sound and the same frames: one with rain falling (the
// weather is seeded from the local time), one shown by the movie.
TEST(HeadlessRunner, FirstRunsInFreshFoldersGiveTheSameCapture) {
    struct Capture {
        std::string wav, rain_frame, movie_frame, output;
    } runs[2];
    for (int i = 0; i < 2; ++i) {
        fs::path dir = make_folder("first_run_" + std::to_string(i));
        fs::path content = copy_demo_content(dir);
        ASSERT_FALSE(fs::exists(content / "font.bin"));
        write_scripts(content, {{1, "bg 1001\nparticles_a 239\nwait 3000\nmovie 9\nwait_input\nend"}});
        // The title comes first: the pointer on "new game", Enter once the menu is up.
        std::ofstream(dir / "j.txt") << "1 move 320 350\n700 key down RETURN\n702 key up RETURN\n";
        ProcessResult r = run_process(runner() + " --frames 1200 --journal " + shell_quote((dir / "j.txt").string()) +
                                          " --wav " + shell_quote((dir / "run.wav").string()) + " --dump-frame 930:" +
                                          shell_quote((dir / "rain.png").string()) + " --dump-frame 1050:" +
                                          shell_quote((dir / "movie.png").string()) + " " + shell_quote(content.string()),
                                      true);
        EXPECT_EQ(r.exit_code, 0) << r.output;
        runs[i] = {read_file(dir / "run.wav"), read_file(dir / "rain.png"), read_file(dir / "movie.png"), r.output};
    }
    for (const Capture& run : runs) {
        EXPECT_NE(run.output.find(kFontCacheSourceLine), std::string::npos) << "a first run builds font.bin";
        EXPECT_EQ(run.output.find("not written"), std::string::npos) << run.output;
        EXPECT_GT(run.wav.size(), 44u);
        EXPECT_FALSE(run.rain_frame.empty());
        EXPECT_FALSE(run.movie_frame.empty());
    }
    EXPECT_TRUE(runs[0].wav == runs[1].wav) << runs[0].wav.size() << " and " << runs[1].wav.size() << " bytes";
    EXPECT_TRUE(runs[0].rain_frame == runs[1].rain_frame);
    EXPECT_TRUE(runs[0].movie_frame == runs[1].movie_frame);
}

// The frame limit ends the run through the quit prompt (once, answered OK),
// and the state dumped then is the game's as it stands: a new game of the demo
// with its first script's line waiting. Two runs of the same content and
// journal dump the same state, the first building font.bin and the second
// reading it.
TEST(HeadlessRunner, FrameLimitQuitsAndDumpsTheState) {
    fs::path dir = make_folder("limit");
    fs::path content = copy_demo_content(dir);
    // The pointer on "new game", Enter once the title is up.
    std::ofstream(dir / "j.txt") << "1 move 320 350\n700 key down RETURN\n702 key up RETURN\n";
    std::string states[2];
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "the first run" : "the second run");
        fs::path out = dir / "state.bin";
        fs::remove(out);
        ProcessResult r = run_process(runner() + " --frames 1000 --journal " + shell_quote((dir / "j.txt").string()) +
                                          " --dump-state " + shell_quote(out.string()) + " " + shell_quote(content.string()),
                                      true);
        EXPECT_EQ(r.exit_code, 0) << r.output;
        const std::string quit = "[message box] 確認: Veltrane を終了しますか？ -> ok\n";
        size_t at = r.output.find(quit);
        EXPECT_NE(at, std::string::npos) << r.output;
        EXPECT_EQ(r.output.find(quit, at + 1), std::string::npos) << "the quit prompt once:\n" << r.output;
        EXPECT_EQ(r.output.find(kFontCacheSourceLine) != std::string::npos, run == 0) << r.output;
        states[run] = read_file(out);
        ASSERT_EQ(states[run].size(), sizeof(GameState));
        GameState state;
        std::memcpy(&state, states[run].data(), sizeof state);
        EXPECT_EQ(state.script_no, 1);
        EXPECT_NE(state.pc, 0u);
        EXPECT_NE(state.message_id, 0) << "a line of the story waits";
    }
    EXPECT_TRUE(states[0] == states[1]);
}

}  // namespace
