// Writing a whole buffer to a POSIX descriptor.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace core {

// Writes all count bytes, going on after short writes and interruptions.
// 0 when all were written, else the errno of the write that failed.
inline int write_whole(int fd, const void* data, size_t count) {
    const auto* in = static_cast<const unsigned char*>(data);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace core
