/*
 * Prints the wall-clock time of the first presented frame to standard error, once, when the
 * environment variable is set; the relaxed load spares later frames the exchange.
 */
#include "startup_report.h"

#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace core {

void report_first_present() {
    static std::atomic<bool> reported{false};
    if (reported.load(std::memory_order_relaxed) || reported.exchange(true)) return;
    if (std::getenv("VELTRANE_STARTUP_REPORT") == nullptr) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(stderr, "veltrane: first frame presented at %lld.%09ld\n", static_cast<long long>(now.tv_sec),
                 now.tv_nsec);
}

}  // namespace core
