// The real program's single-instance lock: where it is taken and what it
// refuses there. Run with SDL's offscreen video driver, so no display is needed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/real_window.h"
#include "support/run_process.h"
#include "support/set_up_missing.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::string kUid = std::to_string(getuid());
const std::string kLockName = "Veltrane-" + kUid + ".lock";
const std::string kSocketName = "Veltrane-" + kUid + ".sock";
const std::string kOwnFolderName = "veltrane-" + kUid;
constexpr uid_t kOtherUser = 65534;

// A client connected to the socket at path, or -1 when none can be yet: the
// socket's name appears a moment before it is listened on. As the player does,
// it reaches the socket through its folder's descriptor, so that the path is
// short whatever folder the tests' temporary folders lie in: a socket's
// address holds at most 107 bytes.
int connect_to(const fs::path& path) {
    const int folder = open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return -1;
    const std::string through_folder = "/proc/self/fd/" + std::to_string(folder) + "/" + path.filename().string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    int client = -1;
    if (through_folder.size() < sizeof address.sun_path) {
        std::strcpy(address.sun_path, through_folder.c_str());
        client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (client >= 0 && connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(client);
            client = -1;
        }
    }
    close(folder);
    return client;
}

// Whether the running copy listens on the socket at path (the connection made
// to see it is closed at once, which the copy takes as no request).
bool listens(const fs::path& path) {
    const int client = connect_to(path);
    if (client < 0) return false;
    close(client);
    return true;
}

// Waits for the player started as pid to end, expects code, and gives back
// what it said (in log), shown too when the code is wrong. One that does not
// end is killed, so no copy outlives the test.
std::string expect_exit_code(pid_t pid, const fs::path& log, int code) {
    const std::optional<int> ended = real_window::wait_exit(pid, std::chrono::seconds(20));
    if (!ended) {
        kill(pid, SIGKILL);
        real_window::wait_exit(pid, std::chrono::seconds(20));
    }
    const std::string said = read_text(log);
    EXPECT_EQ(ended, std::optional<int>(code)) << "the player said: " << said;
    return said;
}

struct TwoStarts {
    bool locked = false;      // the first copy listened on its socket
    std::string first_said;   // the first copy's output
    ProcessResult second;     // the second copy, started while the first ran
};

// Starts the player in game with env, waits until it listens on its socket at socket (made only
// once the lock is its own), starts a second copy alike, then ends the first,
// which must end with 0.
TwoStarts start_twice(const fs::path& folder, const fs::path& game, const std::vector<std::string>& env,
                      const fs::path& socket) {
    TwoStarts run;
    const fs::path first_log = folder / "first.log";
    pid_t first = real_window::spawn({VT_PLAYER_EXE}, env, game.string(), first_log.string());
    EXPECT_GT(first, 0);
    if (first <= 0) return run;
    run.locked = real_window::eventually([&] { return listens(socket); }, std::chrono::seconds(30));
    std::string second_command = "cd " + shell_quote(game.string()) + " && env";
    for (const std::string& entry : env) second_command += " " + shell_quote(entry);
    if (run.locked) run.second = run_process(second_command + " " + shell_quote(VT_PLAYER_EXE), true);
    kill(first, SIGTERM);
    run.first_said = expect_exit_code(first, first_log, 0);
    return run;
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
    const TwoStarts run = start_twice(folder, game, env, lock_folder / kSocketName);
    const std::string& said = run.first_said;
    const ProcessResult& second = run.second;
    ASSERT_TRUE(run.locked) << "the first copy took no lock in the missing folder: " << said;
    EXPECT_EQ(second.exit_code, 1) << second.output;
    EXPECT_NE(second.output.find("veltrane: another copy is running"), std::string::npos) << second.output;
    const std::string made = "veltrane: the lock folder " + lock_folder.string() + " was missing; it was made\n";
    size_t at = said.find(made);
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(made, at + 1), std::string::npos) << said;
    EXPECT_EQ(second.output.find("lock folder"), std::string::npos) << "the second copy found it: " << second.output;
}

// A client of the user's own that connects to the running copy's socket and
// sends nothing (the listener takes the connection at once, as it waits for
// one) does not hold the program: SIGTERM still ends it with 0.
TEST(InstanceLock, AClientThatSendsNothingDoesNotHoldTheQuit) {
    const fs::path folder = fresh_temp_folder("vt_instance_quiet");
    const fs::path lock_folder = folder / "locks";
    const fs::path game = folder / "game";
    fs::create_directories(lock_folder);
    fs::create_directories(game);
    ASSERT_EQ(chmod(lock_folder.c_str(), 0700), 0);
    const std::vector<std::string> env = {"DISPLAY=", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                          "VELTRANE_INSTANCE_DIR=" + lock_folder.string()};
    const fs::path log = folder / "player.log";
    const fs::path socket_path = lock_folder / kSocketName;
    pid_t player = real_window::spawn({VT_PLAYER_EXE}, env, game.string(), log.string());
    ASSERT_GT(player, 0);
    int client = -1;
    const bool connected = real_window::eventually(
        [&] { return (client = connect_to(socket_path)) >= 0; }, std::chrono::seconds(30));
    kill(player, SIGTERM);
    const std::string said = expect_exit_code(player, log, 0);
    if (client >= 0) close(client);
    EXPECT_TRUE(connected) << "no socket to connect to at " << socket_path << ": " << said;
}

// Started under umask 000 in a place of the user's own that others may enter
// (so the lock and the socket lie in it directly), the player makes its socket
// and its lock for the user alone.
TEST(InstanceLock, TheSocketIsTheUsersAloneWhateverTheUmask) {
    const fs::path folder = fresh_temp_folder("vt_instance_umask");
    const fs::path place = folder / "place";
    const fs::path game = folder / "game";
    fs::create_directories(place);
    fs::create_directories(game);
    ASSERT_EQ(chmod(place.c_str(), 0755), 0);
    const std::vector<std::string> env = {"DISPLAY=", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                          "VELTRANE_INSTANCE_DIR=" + place.string()};
    const fs::path log = folder / "player.log";
    pid_t player = real_window::spawn({"/bin/sh", "-c", "umask 000 && exec \"$0\"", VT_PLAYER_EXE}, env,
                                      game.string(), log.string());
    ASSERT_GT(player, 0);
    const bool listening = real_window::eventually([&] { return listens(place / kSocketName); }, std::chrono::seconds(30));
    struct stat socket_st{}, lock_st{};
    const bool found = lstat((place / kSocketName).c_str(), &socket_st) == 0 && lstat((place / kLockName).c_str(), &lock_st) == 0;
    kill(player, SIGTERM);
    const std::string said = expect_exit_code(player, log, 0);
    ASSERT_TRUE(listening) << "no socket at " << place / kSocketName << ": " << said;
    ASSERT_TRUE(found);
    EXPECT_TRUE(S_ISSOCK(socket_st.st_mode));
    EXPECT_EQ(socket_st.st_mode & 077, 0u) << std::oct << (socket_st.st_mode & 0777);
    EXPECT_EQ(lock_st.st_mode & 077, 0u) << std::oct << (lock_st.st_mode & 0777);
    fs::remove_all(folder);
}

// A place for the lock as a test sets it up: its folder with the given mode,
// the test's own folder beside it for what a plant points at, and the
// descriptor of a lock a plant holds (closed with the guard).
struct Place {
    fs::path folder;
    fs::path outside;
    int held = -1;
};

void make_folder_with_mode(const fs::path& folder, mode_t mode) {
    fs::create_directories(folder);
    ASSERT_EQ(chmod(folder.c_str(), mode), 0) << folder;
}

// A file with the given owner and mode, created afresh.
void make_file(const fs::path& file, uid_t owner, mode_t mode) {
    std::ofstream(file).put('x');
    ASSERT_EQ(chown(file.c_str(), owner, owner), 0) << file;
    ASSERT_EQ(chmod(file.c_str(), mode), 0) << file;
}

// Another user's lock file at the lock's name, held with a lock as a running
// copy of theirs would.
void plant_held_lock_of_another_user(Place& place) {
    const fs::path file = place.folder / kLockName;
    make_file(file, kOtherUser, 0600);
    place.held = open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(place.held, 0);
    ASSERT_EQ(flock(place.held, LOCK_EX | LOCK_NB), 0);
}

// One way of setting up the place; the lock goes to the user's folder inside
// it, or (the place refused with a line giving problem) to the next place.
struct PlaceCase {
    const char* name;
    mode_t place_mode;
    std::function<void(Place&)> plant;
    bool in_own_folder;  // the lock goes to the user's folder inside the place, else to the next place
    std::string problem;  // the line's reason when the place is refused, {place} standing for its folder
    bool needs_root = false;  // the plant is given to another user, which only root may do
};

// Starts the player twice with the place of c in folder and checks where the
// first copy took its lock, what it said, and that the second was refused.
void expect_lock_taken(const PlaceCase& c, const fs::path& folder) {
    Place place{folder / "place", folder / "outside"};
    const fs::path next = folder / "next";  // the next place, private, so the machine's /tmp is never reached
    const fs::path game = folder / "game";
    fs::create_directories(place.outside);
    fs::create_directories(game);
    ASSERT_NO_FATAL_FAILURE(make_folder_with_mode(next, 0700));
    ASSERT_NO_FATAL_FAILURE(make_folder_with_mode(place.folder, c.place_mode));
    ASSERT_NO_FATAL_FAILURE(c.plant(place));
    const fs::path lock_folder = c.in_own_folder ? place.folder / kOwnFolderName : next;
    const std::vector<std::string> env = {"DISPLAY=", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                          "VELTRANE_INSTANCE_DIR=" + place.folder.string(),
                                          "XDG_RUNTIME_DIR=" + next.string()};
    const TwoStarts run = start_twice(folder, game, env, lock_folder / kSocketName);
    if (place.held >= 0) close(place.held);
    EXPECT_FALSE(fs::exists(fs::symlink_status(place.outside / "pointed_at"))) << "made where a link points";
    EXPECT_FALSE(fs::exists(place.outside / "elsewhere" / kLockName)) << "the lock where a link points";
    ASSERT_TRUE(run.locked) << "no socket in " << lock_folder << ": " << run.first_said;
    EXPECT_EQ(run.second.exit_code, 1) << run.second.output;
    EXPECT_NE(run.second.output.find("veltrane: another copy is running; it was brought to the front\n"),
              std::string::npos)
        << run.second.output;
    struct stat lock{};
    ASSERT_EQ(lstat((lock_folder / kLockName).c_str(), &lock), 0);
    EXPECT_TRUE(S_ISREG(lock.st_mode));
    EXPECT_EQ(lock.st_uid, geteuid());
    if (c.in_own_folder) {
        struct stat own{};
        ASSERT_EQ(lstat(lock_folder.c_str(), &own), 0);
        EXPECT_TRUE(S_ISDIR(own.st_mode));
        EXPECT_EQ(own.st_mode & 0777, 0700u);
    }
    std::string line;
    if (!c.problem.empty()) {
        std::string problem = c.problem;
        problem.replace(problem.find("{place}"), 7, place.folder.string());
        line = "veltrane: no lock can be made in " + place.folder.string() + " (" + problem + "); it goes to " +
               next.string() + "\n";
    }
    if (line.empty())
        EXPECT_EQ(run.first_said.find("no lock can be made"), std::string::npos) << run.first_said;
    else
        EXPECT_NE(run.first_said.find(line), std::string::npos) << "wanted: " << line << run.first_said;
    EXPECT_EQ(run.first_said.find("no socket can be made"), std::string::npos) << run.first_said;
}

// Root may open, write and remove whatever another user leaves, so each plant
// is one that the player must refuse by what it checks (a link, an owner, a
// mode, a second name), not by a permission the system would deny.
TEST(InstanceLock, WhatOthersLeaveInTheLockPlaceNeverStopsOrMisleadsThePlayer) {
    const PlaceCase cases[] = {
        {"nothing planted, the place open to all", 01777, [](Place&) {}, true, ""},
        {"nothing planted, the place open to its group", 0770, [](Place&) {}, true, ""},
        {"a link at the lock's name in a shared place", 01777,
         [](Place& p) { fs::create_symlink(p.outside / "pointed_at", p.folder / kLockName); }, true, ""},
        {"a link at the lock's name in a private place", 0755,
         [](Place& p) { fs::create_symlink(p.outside / "pointed_at", p.folder / kLockName); }, false,
         "{place}/" + kLockName + " is a link"},
        {"another user's lock file, held, in a shared place", 01777, plant_held_lock_of_another_user, true, "", true},
        {"another user's lock file, held, in a private place", 0755, plant_held_lock_of_another_user, false,
         "{place}/" + kLockName + " belongs to another user", true},
        {"a lock file with a second name", 0755,
         [](Place& p) {
             make_file(p.outside / "second_name", getuid(), 0600);
             fs::create_hard_link(p.outside / "second_name", p.folder / kLockName);
         },
         false, "{place}/" + kLockName + " has other links"},
        {"a lock file others may write", 0755, [](Place& p) { make_file(p.folder / kLockName, getuid(), 0666); },
         false, "{place}/" + kLockName + " is open to other users"},
        {"another user's folder at the socket's name", 01777,
         [](Place& p) {
             fs::create_directory(p.folder / kSocketName);
             make_file(p.folder / kSocketName / "kept", kOtherUser, 0600);
             ASSERT_EQ(chown((p.folder / kSocketName).c_str(), kOtherUser, kOtherUser), 0);
         },
         true, "", true},
        {"another user's folder at the own folder's name", 01777,
         [](Place& p) {
             make_folder_with_mode(p.folder / kOwnFolderName, 0700);
             ASSERT_EQ(chown((p.folder / kOwnFolderName).c_str(), kOtherUser, kOtherUser), 0);
         },
         false, "{place}/" + kOwnFolderName + " belongs to another user", true},
        {"a link at the own folder's name", 0777,
         [](Place& p) {
             make_folder_with_mode(p.outside / "elsewhere", 0700);
             fs::create_directory_symlink(p.outside / "elsewhere", p.folder / kOwnFolderName);
         },
         false, "{place}/" + kOwnFolderName + " is a link"},
        {"an own folder others may enter", 01777,
         [](Place& p) { make_folder_with_mode(p.folder / kOwnFolderName, 0755); }, false,
         "{place}/" + kOwnFolderName + " is open to other users"},
        {"a private place of another user", 0755,
         [](Place& p) { ASSERT_EQ(chown(p.folder.c_str(), kOtherUser, kOtherUser), 0); }, false,
         "{place} belongs to another user", true},
    };
    const fs::path root = fresh_temp_folder("vt_instance_plants");
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_root && geteuid() != 0) {
            MARK_SKIPPED_OR_FAILED_UNDER_CI() << c.name << ": only root can give a plant to another user";
            continue;
        }
        expect_lock_taken(c, root / std::to_string(&c - cases));
    }
}

}  // namespace
