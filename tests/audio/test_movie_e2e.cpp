// The movie command in the whole program: the headless runner plays the demo
// movie from a script to its end, with the movie's sound in the --wav capture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "plat_file.h"
#include "script/vm_game_state.h"
#include "support/run_process.h"
#include "support/temp_folder.h"
#include "vt_asm.h"

namespace fs = std::filesystem;

TEST(MovieEndToEnd, ScriptPlaysTheMovieToItsEndWithItsSound) {
    const fs::path folder = fresh_temp_folder("vt_movie_e2e");
    fs::create_directories(folder / "data/TAK");
    for (const fs::directory_entry& entry : fs::directory_iterator(VT_BINARY_DIR "/demo_content"))
        if (entry.is_regular_file() && entry.path().filename() != "font.bin")  // the run builds its own
            fs::copy_file(entry.path(), folder / entry.path().filename());
    // The movie, then a mark that it has ended by itself.
    std::vector<u8> script;
    std::string error;
    ASSERT_TRUE(vt_assemble("movie 9\nlet v[1], 7\nwait_input\nend", script, error)) << error;
    ASSERT_TRUE(plat_write_all((folder / "data/TAK/TAK00001.BIN").string(), script.data(), script.size()));
    // The title comes first: the pointer on "new game", Enter once the menu is up.
    fs::path journal = folder / "journal.txt";
    std::ofstream(journal) << "1 move 320 350\n700 key down RETURN\n702 key up RETURN\n";
    fs::path wav = folder / "out.wav", dump = folder / "state.bin";
    ProcessResult run = run_process(shell_quote(VT_HEADLESS_EXE) + " --frames 1600 --journal " + shell_quote(journal.string()) +
                                        " --wav " + shell_quote(wav.string()) +
                                        " --dump-state " + shell_quote(dump.string()) + " " + shell_quote(folder.string()),
                                    true);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    std::vector<u8> state_bytes, wav_bytes;
    ASSERT_TRUE(plat_read_all(dump.string(), state_bytes));
    ASSERT_TRUE(plat_read_all(wav.string(), wav_bytes));
    ASSERT_EQ(state_bytes.size(), sizeof(GameState));
    GameState state;
    std::memcpy(&state, state_bytes.data(), sizeof state);
    EXPECT_EQ(state.game_vars[1], 7) << run.output;
    EXPECT_EQ(state.bgm_no, 0);  // the music is stopped after the movie
    // Somewhere in the run one second holds the movie's tone at full level.
    ASSERT_GT(wav_bytes.size(), 44u);
    const s16* samples = reinterpret_cast<const s16*>(wav_bytes.data() + 44);
    size_t frames = (wav_bytes.size() - 44) / 4;
    double loudest = 0;
    for (size_t start = 0; start + 44100 <= frames; start += 22050) {
        double sum = 0;
        for (size_t f = start; f < start + 44100; ++f) sum += static_cast<double>(samples[f * 2]) * samples[f * 2];
        loudest = std::max(loudest, std::sqrt(sum / 44100));
    }
    EXPECT_GT(loudest, 4000.0);
}
