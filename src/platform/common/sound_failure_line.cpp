// The line that says why there is no sound (see the header).
#include "sound_failure_line.h"

#include <cstdio>

std::string sound_format_refused(u32 rate, u32 channels) {
    return "the default sound device refuses " + std::to_string(rate) + " Hz, " + std::to_string(channels) +
           (channels == 1 ? " channel" : " channels");
}

void sound_report_failure(const std::string& what, const char* driver, const char* reason) {
    if (driver != nullptr)
        std::fprintf(stderr, "veltrane: no sound: %s (%s): %s\n", what.c_str(), driver, reason);
    else
        std::fprintf(stderr, "veltrane: no sound: %s: %s\n", what.c_str(), reason);
}
