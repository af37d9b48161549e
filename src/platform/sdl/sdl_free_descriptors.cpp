#include "sdl_free_descriptors.h"

#include <dirent.h>
#include <sys/resource.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace sdl {

namespace {

// The descriptors this process holds below limit, from the list of them in
// /proc (the list's own descriptor left out): one at or above the limit (kept
// from before it was lowered) takes no room from new ones. Limit when no
// descriptor is free to open the list with, nothing when it cannot be opened
// for another reason.
std::optional<long> open_descriptors(long limit) {
    DIR* list = opendir("/proc/self/fd");
    if (list == nullptr) {
        if (errno == EMFILE || errno == ENFILE) return limit;
        return std::nullopt;
    }
    const int own = dirfd(list);
    long open = 0;
    while (const dirent* entry = readdir(list)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;  // "." and ".."
        const long fd = std::atol(entry->d_name);
        if (fd != own && fd < limit) ++open;
    }
    closedir(list);
    return open;
}

}  // namespace

std::optional<long> free_descriptors() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return std::nullopt;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > static_cast<rlim_t>(LONG_MAX)) return LONG_MAX;
    const std::optional<long> open = open_descriptors(static_cast<long>(limit.rlim_cur));
    if (!open) return std::nullopt;
    const long left = static_cast<long>(limit.rlim_cur) - *open;
    return left > 0 ? left : 0;
}

}  // namespace sdl
