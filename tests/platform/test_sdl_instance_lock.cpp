// The real program's single-instance lock when its lock folder does not exist:
// run with SDL's offscreen video driver, so no display is needed.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/real_window.h"
#include "support/run_process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// $VELTRANE_INSTANCE_DIR names a folder that is missing (and its parent too):
// the first copy makes it, says so in one line and holds the lock there, so a
// second copy started alike is refused while the first runs.
TEST(InstanceLock, MissingLockFolderIsMadeAndTheLockHolds) {
    const fs::path folder = fresh_temp_folder("vt_instance_lock");
    const fs::path lock_folder = folder / "missing" / "locks";
    const fs::path game = folder / "game";
    fs::create_directories(game);
    const std::vector<std::string> env = {"DISPLAY=", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                          "VELTRANE_INSTANCE_DIR=" + lock_folder.string()};
    const fs::path first_log = folder / "first.log";
    pid_t first = real_window::spawn({VT_PLAYER_EXE}, env, game.string(), first_log.string());
    ASSERT_GT(first, 0);
    // The socket is made only once the lock is the first copy's own.
    const fs::path socket = lock_folder / ("Veltrane-" + std::to_string(getuid()) + ".sock");
    bool locked = real_window::eventually([&] { return fs::exists(socket); }, std::chrono::seconds(30));
    std::string second_command = "cd " + shell_quote(game.string()) + " && env";
    for (const std::string& entry : env) second_command += " " + shell_quote(entry);
    ProcessResult second = locked ? run_process(second_command + " " + shell_quote(VT_PLAYER_EXE), true) : ProcessResult{};
    kill(first, SIGTERM);
    EXPECT_EQ(real_window::wait_exit(first, std::chrono::seconds(20)), std::optional<int>(0));
    const std::string said = read_text(first_log);
    ASSERT_TRUE(locked) << "the first copy took no lock in the missing folder: " << said;
    EXPECT_EQ(second.exit_code, 1) << second.output;
    EXPECT_NE(second.output.find("veltrane: another copy is running"), std::string::npos) << second.output;
    const std::string made = "veltrane: the lock folder " + lock_folder.string() + " was missing; it was made\n";
    size_t at = said.find(made);
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(made, at + 1), std::string::npos) << said;
    EXPECT_EQ(second.output.find("lock folder"), std::string::npos) << "the second copy found it: " << second.output;
    fs::remove_all(folder);
}

}  // namespace
