// Diagnostic lines to standard output, converted from Shift-JIS for the terminal.
#include "plat_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "plat_text.h"

namespace {
// Keeps each printed text whole across threads, flush included.
std::mutex g_print_mutex;

bool is_ascii(const char* text) {
    for (const char* p = text; *p; ++p)
        if (static_cast<u8>(*p) >= 0x80) return false;
    return true;
}
}  // namespace

void plat_print(const char* text) {
    std::lock_guard<std::mutex> hold(g_print_mutex);
    // Pure ASCII is written as is; anything else is taken as Shift-JIS and converted to UTF-8
    // first.
    if (is_ascii(text)) {
        std::fputs(text, stdout);
    } else {
        std::string utf8 = plat_sjis_to_utf8(text);
        std::fputs(utf8.c_str(), stdout);
    }
    std::fflush(stdout);
}

void plat_printf(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Formatted output longer than 1023 characters is cut off before printing.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    plat_print(buffer);
}
