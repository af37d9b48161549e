// Gallery seen marks set by picture loads.
#include <gtest/gtest.h>

#include <cstring>

#include "app/app_system_file.h"
#include "ui/ui_gallery.h"

// Marks go by picture number. Picture 242 sets entry 138, which is bit 2 of byte 17. Pictures 35
// and 30010 set nothing, picture 1 sets entry 0 and picture 232 sets entry 231. The buffer is
// zeroed at the end for later tests.
TEST(GalleryMarks, PictureNumbersMapToTheirEntries) {
    std::memset(g_system_record.gallery_seen, 0, sizeof g_system_record.gallery_seen);
    ui_mark_gallery_seen(242);
    EXPECT_EQ(g_system_record.gallery_seen[138 / 8], 1u << (138 % 8));
    ui_mark_gallery_seen(35);  // not in the gallery
    ui_mark_gallery_seen(30010);
    int bits = 0;
    for (u8 byte : g_system_record.gallery_seen) bits += __builtin_popcount(byte);
    EXPECT_EQ(bits, 1);
    ui_mark_gallery_seen(1);
    ui_mark_gallery_seen(232);
    EXPECT_NE(g_system_record.gallery_seen[0] & 1, 0);
    EXPECT_NE(g_system_record.gallery_seen[231 / 8] & (1u << (231 % 8)), 0u);
    std::memset(g_system_record.gallery_seen, 0, sizeof g_system_record.gallery_seen);
}
