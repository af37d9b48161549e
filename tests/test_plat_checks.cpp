// The CD-ROM file-system check and the journal lines for the controller,
// the middle button and the window-system events.
#include <gtest/gtest.h>

#include "testing/plat_headless.h"
#include "plat_window.h"

namespace {

// Two disc file-system types pass, while two other types and a zero type fail, so an unknown or
// empty type is not taken as a disc.
TEST(PlatDriveCheck, OnlyOpticalDiscFileSystemsCountAsCdrom) {
    EXPECT_TRUE(plat_filesystem_is_cdrom(0x9660));      // iso9660
    EXPECT_TRUE(plat_filesystem_is_cdrom(0x15013346));  // udf
    EXPECT_FALSE(plat_filesystem_is_cdrom(0xEF53));     // ext4
    EXPECT_FALSE(plat_filesystem_is_cdrom(0x01021994)); // tmpfs
    EXPECT_FALSE(plat_filesystem_is_cdrom(0));
}

TEST(HeadlessJournal, ControllerMiddleButtonAndWindowEvents) {
    std::vector<HeadlessEvent> events;
    std::string error;
    // Lines may share a leading number, as the two at 5 do, and each line still becomes its own
    // event in order.
    ASSERT_TRUE(headless_parse_journal("1 pad axis x -101\n1 pad axis y 5\n2 pad down 9\n3 pad up 9\n"
                                       "4 press middle\n5 minimize\n5 altenter\n6 displaychange 16\n7 deactivate\n",
                                       events, error))
        << error;
    using K = HeadlessEvent::Kind;
    ASSERT_EQ(events.size(), 9u);
    EXPECT_EQ(events[0].kind, K::pad_axis);
    // Axis x parses to key 0 and y to key 1, with the value kept in x.
    EXPECT_EQ(events[0].key, 0);
    EXPECT_EQ(events[0].x, -101);
    EXPECT_EQ(events[1].key, 1);
    EXPECT_EQ(events[2].kind, K::pad_down);
    EXPECT_EQ(events[2].key, 9);
    EXPECT_EQ(events[3].kind, K::pad_up);
    EXPECT_EQ(events[4].kind, K::mouse_down);
    // A middle press becomes a mouse_down with key 2.
    EXPECT_EQ(events[4].key, 2);
    // Window lines become window events whose key holds the message and x its parameter, so
    // altenter is a system key-down of Return.
    EXPECT_EQ(events[5].kind, K::window);
    EXPECT_EQ(events[5].key, static_cast<int>(PLAT_WM_SIZE));
    EXPECT_EQ(events[5].x, static_cast<int>(PLAT_SIZE_MINIMIZED));
    EXPECT_EQ(events[6].key, static_cast<int>(PLAT_WM_SYSKEYDOWN));
    EXPECT_EQ(events[6].x, static_cast<int>(PLAT_VK_RETURN));
    EXPECT_EQ(events[7].key, static_cast<int>(PLAT_WM_DISPLAYCHANGE));
    EXPECT_EQ(events[7].x, 16);
    EXPECT_EQ(events[8].key, static_cast<int>(PLAT_WM_ACTIVATEAPP));
    EXPECT_EQ(events[8].x, 0);

    // Each of these lines alone must fail the whole parse: pad button 32, axis z, displaychange
    // with no value, and an unknown button name.
    for (const char* bad : {"1 pad down 32\n", "1 pad axis z 3\n", "1 displaychange\n", "1 press thumb\n"}) {
        std::vector<HeadlessEvent> out;
        EXPECT_FALSE(headless_parse_journal(bad, out, error)) << bad;
    }
}

}  // namespace
