// Where the single-instance lock lies and how it is taken: a per-user lock
// file, and beside it the socket on which the running copy hears a second
// start. Both lie in a folder only the user writes (a folder of the user's own
// where the place is shared, as /tmp is). The folder is checked once and then
// reached only through its open descriptor, so neither the lock nor the socket
// is reached through a link, even one another user puts at the folder's name
// after the check.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace sdl {

// The checked folder of the place that was chosen, and the lock file there
// (locked when the lock was taken, else -1).
struct LockPlace {
    std::string folder;  // its path, for the lines that name it
    int folder_fd = -1;
    int lock_fd = -1;
};

enum class LockOutcome {
    taken,               // the lock is this copy's: lock_fd holds it
    held_by_other_copy,  // another copy holds it: folder_fd stays open to reach that copy
    none,                // no place could hold a lock (each was said in a line)
};

// The places for the lock, in order: $VELTRANE_INSTANCE_DIR (tests), the
// user's runtime folder, /tmp.
std::vector<std::string> lock_places();

// A lock file's or socket's name: name-<uid>suffix, so each user has their own.
std::string lock_file_name(const char* name, const char* suffix);

// Takes the lock name at the first place that can hold it. A place that cannot
// is said in one line on stderr and the next one tried.
LockOutcome take_first_lock(const std::vector<std::string>& places, const char* name, LockPlace& place);

// Closes what place holds (releasing the lock) and clears it.
void close_lock_place(LockPlace& place);

// A listening socket named name in the folder open at folder_fd, for the user
// alone whatever the umask, a stale one there removed first; -1 with the
// reason in problem.
int listen_in_folder(int folder_fd, const std::string& name, std::string& problem);

// The pause between two tries of connect_in_folder.
void pause_a_moment();

// A socket connected to the one named name in the folder open at folder_fd; -1
// when there is none to reach. A socket that is missing or that no one listens
// on yet (the copy that took the lock makes it a moment later, in place of one
// a killed copy left) is tried again after each pause until patience is over.
int connect_in_folder(int folder_fd, const std::string& name, std::chrono::milliseconds patience,
                      const std::function<void()>& pause = pause_a_moment);

}  // namespace sdl
