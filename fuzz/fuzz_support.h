// Shared by the fuzz targets: a game folder of this process's own, and a quiet stdout.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "plat_file.h"

namespace vt_fuzz {

// A fresh folder named after the target and the process id, made the game folder;
// libFuzzer's parallel jobs each get their own. It lies in memory (/dev/shm) where
// there is one: the game's files are synced as they are written, which on a disk
// would cost more than the run itself.
inline std::string make_game_folder(const char* target) {
    const char* tmp = std::getenv("TMPDIR");
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm"
                                 : tmp != nullptr && *tmp != 0               ? tmp
                                                                             : "/tmp";
    std::filesystem::path folder = base /
                                   (std::string("vt_fuzz_") + target + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    plat_set_game_folder(folder.string());
    return folder.string();
}

// The game's diagnostics go to stdout; thousands of runs a second would drown
// libFuzzer's own report, which goes to stderr.
inline void silence_stdout() {
    int null_fd = ::open("/dev/null", O_WRONLY);
    if (null_fd >= 0) {
        ::dup2(null_fd, STDOUT_FILENO);
        ::close(null_fd);
    }
}

}  // namespace vt_fuzz
