// Diagnostics of bad texts: the owner named by the caller, the bad bytes of
// one text gathered by the layout, and the memory of places already reported.
#include "gfx/txt_text_errors.h"

#include <cstdarg>
#include <cstdio>

#include "plat_log.h"
#include "gfx/gfx_run_state.h"

namespace {

// --- per text: named by the caller, forgotten once its layout has ended ---
char g_owner[128] = "";
TextPlace g_place;
int g_depth = 0;  // texts begun and not yet ended (a layout and its line counts)
const char* g_text = nullptr;
int g_length = 0;
int g_bad_bytes = 0;
int g_first_bad = -1;

// --- per run: the places reported, one entry per place and kind of report ---
struct Reported {
    TextPlace place;
    // The same text as a load may bring it back (the restored page, the listed
    // choice); unplaced when none. Kept in the place's own entry, so a place
    // takes one entry however it is reached.
    TextPlace also;
    char kind;  // 'm' bad bytes, 'r' a choice longer than its row
};
// Far more bad places than one scene shows; when the table is full the oldest
// report is forgotten first, so a place told that long ago may be told again.
constexpr int kReportedPlaces = 512;
Reported g_reported[kReportedPlaces] = {};
int g_reported_count = 0;
int g_reported_next = 0;

// An unplaced text stands for itself: its key is a hash of its bytes.
TextPlace key_of(const TextPlace& place, const char* text, int length) {
    if (place.owner != TEXT_UNPLACED) return place;
    u32 h = 2166136261u;
    for (int i = 0; i < length; ++i) h = (h ^ static_cast<u8>(text[i])) * 16777619u;
    return TextPlace{TEXT_UNPLACED, 0, h, static_cast<u32>(length)};
}

bool remembered(const TextPlace& key, char kind) {
    for (int i = 0; i < g_reported_count; ++i) {
        const Reported& r = g_reported[i];
        if (r.kind == kind && (r.place == key || (r.also.owner != TEXT_UNPLACED && r.also == key))) return true;
    }
    return false;
}

Reported* entry_of(const TextPlace& place, char kind) {
    for (int i = 0; i < g_reported_count; ++i)
        if (g_reported[i].kind == kind && g_reported[i].place == place) return &g_reported[i];
    return nullptr;
}

void remember(const TextPlace& key, char kind) {
    g_reported[g_reported_next] = Reported{key, TextPlace{}, kind};
    g_reported_next = (g_reported_next + 1) % kReportedPlaces;
    if (g_reported_count < kReportedPlaces) ++g_reported_count;
}

constexpr char kReportKinds[] = {'m', 'r'};

}  // namespace

bool operator==(const TextPlace& a, const TextPlace& b) {
    return a.owner == b.owner && a.script == b.script && a.at == b.at && a.detail == b.detail;
}

void txt_name_next_text(const TextPlace& place, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(g_owner, sizeof g_owner, format, args);
    va_end(args);
    g_place = place;
}

const char* txt_text_owner() { return g_owner[0] != 0 ? g_owner : "a text"; }

bool txt_first_report(const TextPlace& place, const char* text, int length, char kind) {
    const TextPlace key = key_of(place, text, length);
    if (remembered(key, kind)) return false;
    remember(key, kind);
    return true;
}

void txt_link_text_places(const TextPlace& place, const TextPlace& also) {
    if (place.owner == TEXT_UNPLACED || also.owner == TEXT_UNPLACED) return;
    // A place reached as a second `also` (a name before another message id)
    // keeps the latest: that is the page a load of the newest save brings back.
    for (char kind : kReportKinds) {
        Reported* entry = entry_of(place, kind);
        if (entry != nullptr && !remembered(also, kind)) entry->also = also;
    }
}

void txt_forget_reported_texts() {
    g_reported_count = 0;
    g_reported_next = 0;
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
    if (g_bad_bytes > 0 && txt_first_report(g_place, g_text, g_length, 'm')) {
        const u8 first = g_first_bad < g_length ? static_cast<u8>(g_text[g_first_bad]) : 0;
        const bool one = g_bad_bytes == 1;
        plat_printf("MojiCodeError: %s: %d %s no character %s skipped, the first (0x%02X) at byte %d of %d\n",
                    txt_text_owner(), g_bad_bytes, one ? "byte that makes" : "bytes that make", one ? "is" : "are",
                    first, g_first_bad, g_length);
    }
    g_owner[0] = 0;
    g_place = TextPlace{};
    g_text = nullptr;
}

void txt_reset_text_errors_state() {
    reset_to_first_start(g_owner);
    reset_to_first_start(g_place);
    g_depth = 0;
    g_text = nullptr;
    g_length = 0;
    g_bad_bytes = 0;
    g_first_bad = -1;
    reset_to_first_start(g_reported);
    txt_forget_reported_texts();
}
