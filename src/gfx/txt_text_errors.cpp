// Diagnostics of bad texts: the owner named by the caller, the bad bytes of
// one text gathered by the layout, and the memory of texts already reported.
#include "gfx/txt_text_errors.h"

#include <cstdarg>
#include <cstdio>

#include "plat_log.h"

namespace {

// --- per text: named by the caller, forgotten once its layout has ended ---
char g_owner[128] = "";
int g_depth = 0;  // texts begun and not yet ended (a layout and its line counts)
const char* g_text = nullptr;
int g_length = 0;
int g_bad_bytes = 0;
int g_first_bad = -1;

// --- per run: hashes of the texts reported, oldest overwritten first ---
constexpr int kReportMemory = 256;
u32 g_reported[kReportMemory] = {};
int g_reported_count = 0;
int g_reported_next = 0;

u32 text_hash(const char* text, int length, char kind) {
    u32 h = 2166136261u;
    auto mix = [&h](u8 b) { h = (h ^ b) * 16777619u; };
    mix(static_cast<u8>(kind));
    for (int i = 0; i < length; ++i) mix(static_cast<u8>(text[i]));
    return h;
}

}  // namespace

void txt_name_next_text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(g_owner, sizeof g_owner, format, args);
    va_end(args);
}

const char* txt_text_owner() { return g_owner[0] != 0 ? g_owner : "a text"; }

bool txt_first_report(const char* text, int length, char kind) {
    const u32 h = text_hash(text, length, kind);
    for (int i = 0; i < g_reported_count; ++i)
        if (g_reported[i] == h) return false;
    g_reported[g_reported_next] = h;
    g_reported_next = (g_reported_next + 1) % kReportMemory;
    if (g_reported_count < kReportMemory) ++g_reported_count;
    return true;
}

void txt_begin_text(const char* text, int length) {
    if (g_depth++ > 0) return;
    g_text = text;
    g_length = length;
    g_bad_bytes = 0;
    g_first_bad = -1;
}

void txt_bad_text_bytes(int at, int count) {
    if (g_depth != 1) return;
    if (g_first_bad < 0) g_first_bad = at;
    g_bad_bytes += count;
}

void txt_end_text() {
    if (g_depth == 0 || --g_depth > 0) return;
    if (g_bad_bytes > 0 && txt_first_report(g_text, g_length, 'm')) {
        const u8 first = g_first_bad < g_length ? static_cast<u8>(g_text[g_first_bad]) : 0;
        const bool one = g_bad_bytes == 1;
        plat_printf("MojiCodeError: %s: %d %s no character %s skipped, the first (0x%02X) at byte %d of %d\n",
                    txt_text_owner(), g_bad_bytes, one ? "byte that makes" : "bytes that make", one ? "is" : "are",
                    first, g_first_bad, g_length);
    }
    g_owner[0] = 0;
    g_text = nullptr;
}
