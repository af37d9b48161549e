// Every file descriptor of the process taken while the guard lives, as in a
// game that holds too many files open: the next open fails with EMFILE. The
// process's own limit is lowered for the while, so that few are needed to fill it.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

class UsedUpDescriptors {
public:
    UsedUpDescriptors() {
        if (::getrlimit(RLIMIT_NOFILE, &saved_) != 0) return;
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, kLimit);
        if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) return;
        lowered_ = true;
        const int first = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (first < 0) return;
        taken_.push_back(first);
        for (;;) {
            const int fd = ::fcntl(first, F_DUPFD_CLOEXEC, 0);
            if (fd < 0) break;
            taken_.push_back(fd);
        }
    }
    ~UsedUpDescriptors() {
        for (int fd : taken_) ::close(fd);
        if (lowered_) ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
    UsedUpDescriptors(const UsedUpDescriptors&) = delete;
    UsedUpDescriptors& operator=(const UsedUpDescriptors&) = delete;

    // Whether an open now fails for want of a descriptor.
    bool used_up() const {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
        return fd < 0 && errno == EMFILE;
    }

private:
    static constexpr rlim_t kLimit = 1024;
    rlimit saved_{};
    bool lowered_ = false;
    std::vector<int> taken_;
};
