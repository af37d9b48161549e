// Where the real program takes its single-instance lock and makes its socket,
// in the test's own process: a lock that cannot be held at a place, and a lock
// folder that another user swaps for a link once it was checked.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sdl/sdl_lock_place.h"
#include "support/temp_folder.h"
#include "testing/plat_lock_testing.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kName = "VtLockTest";
const std::string kLockName = sdl::lock_file_name(kName, ".lock");
const std::string kSocketName = sdl::lock_file_name(kName, ".sock");
const std::string kOwnFolderName = "veltrane-" + std::to_string(getuid());

struct LockRun {
    sdl::LockOutcome outcome = sdl::LockOutcome::none;
    sdl::LockPlace place;
    std::string said;
};

LockRun take_lock(const std::vector<std::string>& places) {
    LockRun run;
    testing::internal::CaptureStderr();
    run.outcome = sdl::take_first_lock(places, kName, run.place);
    run.said = testing::internal::GetCapturedStderr();
    return run;
}

// Two private places, first and next: how a failure of flock at the first one
// is taken, and where the lock then lies.
struct FlockCase {
    const char* name;
    int error;            // what flock fails with at the first place, 0 when it is not made to fail
    bool first_held;      // the test holds the lock at the first place, as a running copy would
    bool only_one_place;  // the first place is the last one
    sdl::LockOutcome outcome;
    std::string line;  // what is said, {first} and {next} standing for the places; "" when nothing
};

std::string filled(std::string text, const fs::path& first, const fs::path& next) {
    for (auto [key, value] : {std::pair{std::string("{first}"), first.string()}, {"{next}", next.string()}})
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key))
            text.replace(at, key.size(), value);
    return text;
}

TEST(LockPlace, OnlyALockHeldElsewhereMeansAnotherCopy) {
    const FlockCase cases[] = {
        {"a lock held by another copy", 0, true, false, sdl::LockOutcome::held_by_other_copy, ""},
        {"a place that cannot hold locks", ENOLCK, false, false, sdl::LockOutcome::taken,
         "veltrane: no lock can be made in {first} ({first}/" + kLockName +
             " cannot be locked: No locks available); it goes to {next}\n"},
        {"the last place cannot hold locks", ENOLCK, false, true, sdl::LockOutcome::none,
         "veltrane: no lock can be made in {first} ({first}/" + kLockName +
             " cannot be locked: No locks available); this copy runs without one\n"},
        {"any other failure of flock", EINVAL, false, false, sdl::LockOutcome::taken,
         "veltrane: no lock can be made in {first} ({first}/" + kLockName +
             " cannot be locked: Invalid argument); it goes to {next}\n"},
    };
    const fs::path root = fresh_temp_folder("vt_lock_flock");
    for (const FlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = root / std::to_string(&c - cases);
        const fs::path first = folder / "first", next = folder / "next";
        fs::create_directories(first);
        fs::create_directories(next);
        ASSERT_EQ(chmod(first.c_str(), 0700), 0);
        ASSERT_EQ(chmod(next.c_str(), 0700), 0);
        int held = -1;
        if (c.first_held) {
            held = open((first / kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
        }
        plat_lock_fail_next_flock(c.error);
        std::vector<std::string> places = {first.string()};
        if (!c.only_one_place) places.push_back(next.string());
        LockRun run = take_lock(places);
        plat_lock_fail_next_flock(0);
        EXPECT_EQ(run.outcome, c.outcome);
        EXPECT_EQ(run.said, filled(c.line, first, next));
        if (c.outcome == sdl::LockOutcome::taken) {
            EXPECT_EQ(run.place.folder, next.string());
            EXPECT_EQ(flock(run.place.lock_fd, LOCK_EX | LOCK_NB), 0) << "the lock is not held";
        }
        if (c.outcome == sdl::LockOutcome::held_by_other_copy) {
            EXPECT_GE(run.place.folder_fd, 0) << "the folder is not kept to reach the other copy";
        }
        sdl::close_lock_place(run.place);
        if (held >= 0) close(held);
    }
}

// A place others may write without the sticky bit: once the user's own folder
// in it was checked, another user may move it and put a link to a folder of
// theirs at its name. The socket is made, and a second start reaches it, in
// the folder that was checked, never where the link leads.
TEST(LockPlace, TheSocketLiesInTheCheckedFolderWhateverIsPutAtItsName) {
    const fs::path root = fresh_temp_folder("vt_lock_swap");
    const fs::path place = root / "place", theirs = root / "theirs";
    fs::create_directories(place);
    fs::create_directories(theirs);
    ASSERT_EQ(chmod(place.c_str(), 0777), 0);
    LockRun run = take_lock({place.string()});
    ASSERT_EQ(run.outcome, sdl::LockOutcome::taken) << run.said;
    ASSERT_EQ(run.place.folder, (place / kOwnFolderName).string());
    fs::rename(place / kOwnFolderName, place / "moved");
    fs::create_directory_symlink(theirs, place / kOwnFolderName);

    std::string problem;
    const int listening = sdl::listen_in_folder(run.place.folder_fd, kSocketName, problem);
    ASSERT_GE(listening, 0) << problem;
    EXPECT_FALSE(fs::exists(fs::symlink_status(theirs / kSocketName))) << "the socket was made where the link leads";
    EXPECT_TRUE(fs::is_socket(place / "moved" / kSocketName));
    const int client = sdl::connect_in_folder(run.place.folder_fd, kSocketName, std::chrono::milliseconds(0));
    EXPECT_GE(client, 0) << "the socket in the checked folder was not reached";
    const int accepted = accept(listening, nullptr, nullptr);
    EXPECT_GE(accepted, 0);
    for (int fd : {accepted, client, listening})
        if (fd >= 0) close(fd);
    sdl::close_lock_place(run.place);
}

// What a second start finds at the socket's name while the copy that took the
// lock is about to make its socket there.
enum class AtTheName { nothing, socket_a_killed_copy_left, plain_file };

struct ConnectCase {
    const char* name;
    AtTheName found;
    bool made_on_first_pause;  // the running copy makes its socket while the second start pauses
    bool connected;
    bool paused;  // the second start waited for the socket
};

// A socket bound at name and never listened on, as a copy killed by SIGKILL leaves it.
void leave_stale_socket(int folder_fd, const fs::path& folder, const std::string& name) {
    std::string problem;
    const int listening = sdl::listen_in_folder(folder_fd, name, problem);
    ASSERT_GE(listening, 0) << problem;
    close(listening);
    ASSERT_TRUE(fs::is_socket(folder / name));
}

TEST(LockPlace, ASecondStartWaitsForTheSocketOfTheCopyThatTookTheLock) {
    const ConnectCase cases[] = {
        {"a socket a killed copy left, replaced meanwhile", AtTheName::socket_a_killed_copy_left, true, true, true},
        {"no socket yet, made meanwhile", AtTheName::nothing, true, true, true},
        {"no socket ever", AtTheName::nothing, false, false, true},
        {"a plain file at the name", AtTheName::plain_file, false, false, false},
    };
    const fs::path root = fresh_temp_folder("vt_lock_connect");
    for (const ConnectCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = root / std::to_string(&c - cases);
        fs::create_directories(folder);
        const int folder_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder_fd, 0);
        if (c.found == AtTheName::socket_a_killed_copy_left) {
            ASSERT_NO_FATAL_FAILURE(leave_stale_socket(folder_fd, folder, kSocketName));
        }
        if (c.found == AtTheName::plain_file) std::ofstream(folder / kSocketName).put('x');
        int pauses = 0, listening = -1;
        std::string problem;
        const auto pause = [&] {
            if (++pauses == 1 && c.made_on_first_pause) listening = sdl::listen_in_folder(folder_fd, kSocketName, problem);
            else sdl::pause_a_moment();
        };
        // A patience the cases that connect never reach, as the socket is made at once.
        const auto patience = std::chrono::milliseconds(c.made_on_first_pause ? 20000 : 50);
        const int client = sdl::connect_in_folder(folder_fd, kSocketName, patience, pause);
        EXPECT_EQ(client >= 0, c.connected);
        EXPECT_EQ(pauses > 0, c.paused) << pauses << " pauses";
        if (c.made_on_first_pause) {
            EXPECT_GE(listening, 0) << problem;
        }
        const int accepted = client >= 0 && listening >= 0 ? accept(listening, nullptr, nullptr) : -1;
        if (client >= 0 && listening >= 0) {
            EXPECT_GE(accepted, 0) << "not the copy's socket";
        }
        for (int fd : {accepted, client, listening, folder_fd})
            if (fd >= 0) close(fd);
    }
    fs::remove_all(root);
}

}  // namespace
