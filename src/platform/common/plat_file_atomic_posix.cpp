// Whole-file replacement over POSIX: a file is written under a temporary name
// of the writer's own beside it, then renamed over it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "common/posix_write.h"
#include "plat_file.h"

namespace {

constexpr char kTempSuffix[] = ".tmp";
constexpr size_t kTempSuffixLength = sizeof kTempSuffix - 1;
// Names are taken only by writers racing for the same number; a few tries suffice.
constexpr int kTempNameTries = 100;
// A write changes its temporary file with every block it writes and renames it
// straight after its fsync, so one left unchanged this long belongs to no live
// write. A younger one may: the pid in its name is no proof, since a pid is
// reused, and a process of another pid namespace or machine sharing the folder
// (a sandboxed player has the same pid in every run) may carry the same number.
constexpr time_t kStaleTempSeconds = 60 * 60;

// Numbers the temporary files of this process, so two threads never share one.
std::atomic<u64> g_temp_sequence{0};

bool all_digits(const char* text, size_t length) {
    if (length == 0) return false;
    for (size_t i = 0; i < length; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

u64 number_of(const char* digits, size_t length) {
    u64 value = 0;
    for (size_t i = 0; i < length; ++i) value = value * 10 + static_cast<u64>(digits[i] - '0');
    return value;
}

struct TempName {
    bool is_temp = false;  // "base.PID.N.tmp"
    bool own_pid = false;  // PID is this process's id
    u64 sequence = 0;      // N, when it is short enough to be one of ours
};

TempName parse_temp_name(const std::string& name, const std::string& base) {
    TempName parsed;
    const size_t start = base.size() + 1;
    if (name.size() <= start + kTempSuffixLength || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.' ||
        name.compare(name.size() - kTempSuffixLength, kTempSuffixLength, kTempSuffix) != 0)
        return parsed;
    const char* middle = name.c_str() + start;
    const size_t middle_length = name.size() - kTempSuffixLength - start;
    const char* dot = static_cast<const char*>(std::memchr(middle, '.', middle_length));
    if (dot == nullptr) return parsed;
    const size_t pid_length = static_cast<size_t>(dot - middle);
    const size_t sequence_length = middle_length - pid_length - 1;
    if (pid_length > 9 || !all_digits(middle, pid_length) || !all_digits(dot + 1, sequence_length)) return parsed;
    parsed.is_temp = true;
    parsed.own_pid = number_of(middle, pid_length) == static_cast<u64>(::getpid());
    if (sequence_length <= 18) parsed.sequence = number_of(dot + 1, sequence_length);
    return parsed;
}

// Our numbers go on past those of files that carry our pid: those were left
// by an earlier process of the same number (a killed run in a pid namespace),
// so they can neither stop our write nor be mistaken for ours.
void skip_numbers_up_to(u64 sequence) {
    u64 next = g_temp_sequence.load();
    while (next <= sequence && !g_temp_sequence.compare_exchange_weak(next, sequence + 1)) {
    }
}

// A writer killed between creating its temporary file and renaming it leaves
// the file behind; a later write of the same file removes it once it is old
// enough that no live write can own it.
void clear_old_temps(const std::string& host) {
    const size_t slash = host.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
    const std::string base = slash == std::string::npos ? host : host.substr(slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const time_t now = ::time(nullptr);
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(dir)) {
        const TempName temp = parse_temp_name(entry->d_name, base);
        if (!temp.is_temp) continue;
        if (temp.own_pid) skip_numbers_up_to(temp.sequence);
        struct stat st;
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            now - st.st_mtime >= kStaleTempSeconds)
            stale.push_back(entry->d_name);
    }
    for (const std::string& name : stale) ::unlinkat(::dirfd(dir), name.c_str(), 0);
    ::closedir(dir);
}

// Creates a temporary file beside host that no other writer has; its name goes
// to temp. The descriptor, or -1 with errno set.
int create_own_temp(const std::string& host, std::string& temp) {
    for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
        temp = host + "." + std::to_string(::getpid()) + "." + std::to_string(g_temp_sequence++) + kTempSuffix;
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Writes the whole temporary file, makes it durable and renames it over host;
// 0, or the errno of the first step that failed (the temporary file is then gone).
int write_through_temp(const std::string& host, const void* data, size_t count) {
    std::string temp;
    const int fd = create_own_temp(host, temp);
    if (fd < 0) return errno;
    int error = core::write_whole(fd, data, count);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), host.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(temp.c_str());
    return error;
}

}  // namespace

bool plat_write_file_atomic(const std::string& path, const void* data, size_t count, int* error) {
    const std::string host = plat_resolve_path(path);
    clear_old_temps(host);
    const int failure = write_through_temp(host, data, count);
    if (error != nullptr) *error = failure;
    return failure == 0;
}

const char* plat_write_error_words(int error) {
    switch (error) {
        case ENOSPC: return "a full disk";
        case EDQUOT: return "the disk quota is used up";
        case EROFS: return "a read-only disk";
        case EACCES:
        case EPERM: return "a read-only folder";
        case EFBIG: return "the file-size limit";
        case EMFILE:
        case ENFILE: return "too many open files";
        case EEXIST: return "no free temporary name";
        default: return std::strerror(error);
    }
}
