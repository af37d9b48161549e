// The gallery's built-in table and the seen marks the picture loaders set.
#include "app/app_system_file.h"
#include "ui/ui_gallery.h"

namespace {

// Pictures 1 to 232 without 35, 79 and 217, with 242 and 243 after 140 and 244 after 174.
constexpr std::array<s32, kGalleryEntryCount> build_gallery_table() {
    // Of the numbers 1 to 232, three are skipped and three inserted, so exactly 232 entries are
    // written and e stays inside the array.
    std::array<s32, kGalleryEntryCount> t{};
    size_t e = 0;
    for (int p = 1; p <= 232; ++p) {
        if (p == 35 || p == 79 || p == 217) continue;
        t[e++] = p;
        if (p == 140) {
            t[e++] = 242;
            t[e++] = 243;
        }
        if (p == 174) t[e++] = 244;
    }
    return t;
}

}  // namespace

namespace {
constexpr std::array<s32, kGalleryEntryCount> kBuiltGallery = build_gallery_table();
// Pictures 1 to 140 less 35 and 79 make 138 entries, so 140 sits at index 137 with 242 and 243
// right after it. These checks stop the build if the table shifts.
static_assert(kBuiltGallery[138] == 242 && kBuiltGallery[139] == 243 && kBuiltGallery[174] == 244);
static_assert(kBuiltGallery[137] == 140 && kBuiltGallery[231] == 232);
}  // namespace

const std::array<s32, kGalleryEntryCount> g_gallery_pictures = kBuiltGallery;
const int g_gallery_count = kGalleryEntryCount;

void ui_mark_gallery_seen(int picture) {
    // The seen bits must have room for every entry.
    static_assert(kGalleryEntryCount <= kGallerySeenBits);
    for (int e = 0; e < g_gallery_count; ++e) {
        s32 p = g_gallery_pictures[static_cast<size_t>(e)];
        if (p < 0 || p != picture) continue;
        // Entry e is bit e % 8 of byte e / 8, so entry 138 is bit 2 of byte 17. Every entry that
        // shows the picture is marked, not just the first.
        g_system_record.gallery_seen[e / 8] = static_cast<u8>(g_system_record.gallery_seen[e / 8] | 1u << (e % 8));
    }
}

int ui_get_gallery_count() { return g_gallery_count; }

int ui_get_gallery_picture(int entry) {
    if (entry < 0 || entry >= g_gallery_count) return -1;
    return g_gallery_pictures[static_cast<size_t>(entry)];
}

int ui_is_gallery_seen(int entry) {
    return app_test_seen_bit(g_system_record.gallery_seen, kGallerySeenBits, entry) ? 1 : 0;
}

int ui_count_gallery_seen() {
    int seen = 0;
    for (int e = 0; e < g_gallery_count; ++e) seen += ui_is_gallery_seen(e);
    return seen;
}

int ui_find_next_seen_picture(s32* entry, int start, int step) {
    if (step != -1 && step != 1) return -1;
    const int count = g_gallery_count;
    auto wrap = [&](int e) { return e >= count ? 0 : e < 0 ? count - 1 : e; };
    // A start outside the table (entry - 1 of entry 0) stands where the steps wrap it.
    start = wrap(start);
    // The start counts as passed once on entry, so the search gives up only on reaching the start
    // a second time. A start that is the only seen entry is found after one full turn.
    int passes = 0;
    for (int e = start;;) {
        if (e == start && ++passes == 3) return -1;
        e = wrap(e + step);
        int picture = ui_get_gallery_picture(e);
        if (picture < 0 || ui_is_gallery_seen(e) == 0) continue;
        *entry = e;
        return picture;
    }
}
