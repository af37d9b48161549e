// The converters iconv loads, opened once and held for the program's life.
#include "common/iconv_converters.h"

#include <iconv.h>

#include <cstddef>
#include <iterator>
#include <mutex>

namespace core {

void keep_iconv_converters_loaded() {
    static const char* const kConversions[][2] = {
        {"UTF-8", "CP932"}, {"CP932", "UTF-8"}, {"UTF-32LE", "CP932"}, {"UTF-32LE", "EUC-JP"}};
    // The descriptors are held, never used: each keeps its module loaded. They
    // stay reachable from here so a leak check does not count them as lost.
    [[maybe_unused]] static iconv_t held[std::size(kConversions)];
    static std::once_flag once;
    std::call_once(once, [] {
        for (size_t i = 0; i < std::size(kConversions); ++i) held[i] = iconv_open(kConversions[i][0], kConversions[i][1]);
    });
}

}  // namespace core
