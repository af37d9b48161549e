// The gallery: its lookups, the page shapes, navigation by keys, arrows and
// pointer, the viewer, and thumbnails of pictures seen anywhere.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "ui/ui_gallery.h"
#include "ui/ui_screen_fixture.h"

namespace {

using vt_screens::ScreenTest;

// Zeroes every seen bit before setting the listed entries, so each case starts from exactly the
// given set. The bits live in the shared global g_system_record, which is why tests end with
// see_only({}): a later test would otherwise inherit these marks.
void see_only(std::initializer_list<int> entries) {
    std::memset(g_system_record.gallery_seen, 0, sizeof g_system_record.gallery_seen);
    for (int e : entries) app_set_seen_bit(g_system_record.gallery_seen, kGallerySeenBits, e);
}

// Builds two journal lines, a key going down on one frame and up on the next. For example,
// press(50, "NEXT") gives "50 key down NEXT\n51 key up NEXT\n".
std::string press(int frame, const char* key) {
    return std::to_string(frame) + " key down " + key + "\n" + std::to_string(frame + 1) + " key up " + key + "\n";
}

// Each case sets the seen entries, then searches from start by step. A miss returns -1 and leaves
// the entry output untouched. The misses here are an empty set in either direction, a step of 0
// and a step of 2. A hit returns the picture and writes the entry. The expected pictures are entry
// + 1 for most entries here, but 242 for entry 138.
TEST(GalleryLookups, FindNextSeenWrapsAndStopsAfterTwoPasses) {
    struct Case {
        const char* what;
        std::initializer_list<int> seen;
        int start, step;
        int picture, entry;
    } cases[] = {
        {"nothing seen", {}, 10, 1, -1, -99},
        {"nothing seen, backwards", {}, 10, -1, -1, -99},
        {"a step of 0", {5}, 4, 0, -1, -99},
        {"a step of 2", {5}, 4, 2, -1, -99},
        {"one seen: forwards back to itself", {5}, 5, 1, 6, 5},
        {"one seen: from elsewhere, backwards", {5}, 10, -1, 6, 5},
        {"the viewer's start before entry 0", {0}, -1, 1, 1, 0},
        {"many: the next one", {3, 138, 231}, 3, 1, 242, 138},
        {"many: forwards from the last wraps to the first", {3, 138, 231}, 231, 1, 4, 3},
        {"many: backwards from the first wraps to the last", {3, 138, 231}, 3, -1, 232, 231},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        see_only(c.seen);
        // The -99 sentinel shows whether the lookup wrote the entry at all; on every miss it must
        // still read -99.
        s32 entry = -99;
        EXPECT_EQ(ui_find_next_seen_picture(&entry, c.start, c.step), c.picture);
        EXPECT_EQ(entry, c.entry);
    }
    // Leaves no seen bits behind for later tests.
    see_only({});
}

// A full page has 5 columns of 4 rows, with 5 cells in each row. The last page, 11, holds 12
// cells, filled row by row. Rows 0 and 1 get 5 cells each and row 2 gets 2, so columns 0 and 1 are
// 3 deep and columns 2 to 4 are 2 deep.
TEST(GalleryLookups, PagesThumbnailsAndTheSeenCount) {
    struct Shape {
        int page;
        int col_rows[5], row_cols[4];
    } shapes[] = {
        {0, {4, 4, 4, 4, 4}, {5, 5, 5, 5}},
        {11, {3, 3, 2, 2, 2}, {5, 5, 2, 0}},  // the last page's 12 cells
    };
    for (const Shape& s : shapes) {
        // The shape is read from the global page number, so the page must be set before
        // ui_shape_gallery_page is called; it is put back to 0 at the end.
        g_gallery_page = static_cast<s8>(s.page);
        ui_shape_gallery_page();
        for (int i = 0; i < 5; ++i) EXPECT_EQ(g_gallery_col_rows[i], s.col_rows[i]) << "page " << s.page << " column " << i;
        for (int j = 0; j < 4; ++j) EXPECT_EQ(g_gallery_row_cols[j], s.row_cols[j]) << "page " << s.page << " row " << j;
    }
    struct Thumb {
        int entry, result, slot, x, y;
    } thumbs[] = {{0, 0, 3, 0, 0}, {36, 0, 4, 90, 0}, {244, 0, 9, 360, 408}, {245, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}};
    for (const Thumb& t : thumbs) {
        // All outputs start at -1 so that an output the call does not write stays visible on
        // failure.
        int slot = -1, x = -1, y = -1;
        EXPECT_EQ(ui_locate_gallery_thumb(t.entry, &slot, &x, &y), t.result) << t.entry;
        EXPECT_EQ(slot, t.slot) << t.entry;
        EXPECT_EQ(x, t.x) << t.entry;
        EXPECT_EQ(y, t.y) << t.entry;
    }
    // Entry 138 maps to picture 242, the same pair the seen-search cases expect. Entry 232 has no
    // picture, one past entry 231, the highest seen entry used above.
    EXPECT_EQ(ui_get_gallery_picture(138), 242);
    EXPECT_EQ(ui_get_gallery_picture(232), -1);
    see_only({0, 5, 231});
    // Three set bits give a count of 3, whatever entries they belong to.
    EXPECT_EQ(ui_count_gallery_seen(), 3);
    see_only({});
    g_gallery_page = 0;
}

// A ScreenTest replays a journal of input events into a running screen.
class GalleryScreen : public ScreenTest {};

// Digits go to sprites 599 to 601, one every 16 pixels from x 478, all with source row 330. A
// digit d has source x 22 × d + 3. For 123, that gives 25, 47 and 69. For 42, the hundreds sprite
// stays off, tens is 91 and ones is 47. A number of 0 still draws its ones digit, at source x 3.
TEST_F(GalleryScreen, SeenCountLeavesOutLeadingDigits) {
    struct Case {
        int number;
        int hundreds, tens, ones;  // source x of each digit drawn, 0 when left out
    } cases[] = {{0, 0, 0, 3}, {7, 0, 0, 22 * 7 + 3}, {42, 0, 22 * 4 + 3, 22 * 2 + 3}, {123, 25, 47, 69}};
    for (const Case& c : cases) {
        // Clears every sprite so that a digit left on by the previous case cannot pass as active.
        gfx_clear_all_sprites();
        ui_draw_gallery_count(599, c.number, 478);
        const int expected[] = {c.hundreds, c.tens, c.ones};
        for (int i = 0; i < 3; ++i) {
            const Sprite& s = g_sprites[599 + i];
            EXPECT_EQ(s.active, expected[i] != 0 ? 1 : 0) << c.number << " digit " << i;
            if (expected[i] == 0) continue;
            EXPECT_EQ(s.src_x, expected[i]);
            EXPECT_EQ(s.src_y, 330);
            EXPECT_EQ(s.x, 478 + 16 * i);
        }
    }
}

TEST_F(GalleryScreen, APictureLoadedAnywhereShowsItsThumbnail) {
    // Loading picture 23 into any slot marks its entry, 22, as seen. Entry 22 is page 1's cell 2,
    // since 20 + 2 = 22. Picture 35 marks nothing, so the count is 1.
    gfx_load_picture(4, 23);  // entry 22, on page 1 as cell 2
    gfx_load_picture(5, 35);  // in no entry
    EXPECT_EQ(ui_count_gallery_seen(), 1);
    g_gallery_page = 1;
    // With no cell selected and fades reset, the thumbnails are drawn at their resting, fully dim
    // state.
    g_gallery_cursor_x = g_gallery_cursor_y = -1;
    ui_reset_gallery_fades();
    ui_shape_gallery_page();
    ui_draw_gallery_thumbs();
    // Cell thumbnails use sprites from 386 on. The seen one draws from picture slot 3, with a red
    // of 128 and full alpha. The matching bright form, from 406 on, stays off.
    const Sprite& seen = g_sprites[386 + 2];
    EXPECT_EQ(seen.picture_slot, 3);
    EXPECT_EQ(seen.src_x, 2 * 90);
    EXPECT_EQ(seen.src_y, 4 * 68);
    EXPECT_EQ(seen.a, 255);
    EXPECT_EQ(seen.r, 128);
    EXPECT_EQ(g_sprites[406 + 2].active, 0) << "no bright form while fully dim";
    // An unseen cell draws from picture slot 2 at one fixed source position instead of the
    // picture.
    const Sprite& locked = g_sprites[386 + 1];
    EXPECT_EQ(locked.picture_slot, 2);
    EXPECT_EQ(locked.src_x, 125);
    EXPECT_EQ(locked.src_y, 423);
    g_gallery_page = 0;
}

TEST_F(GalleryScreen, KeysArrowsAndThePointerMoveThroughPages) {
    struct Case {
        const char* what;
        std::string journal;  // after the opening fade; Esc leaves at the end
        int page, x, y;
    } cases[] = {
        {"PageDown on page 0 shows the last page", press(50, "NEXT"), 11, -1, -1},
        {"PageUp on the last page returns to page 0", press(50, "NEXT") + press(60, "PRIOR"), 0, -1, -1},
        {"a click on the left arrow turns back a page", "50 move 40 240\n60 press left\n61 release left\n", 11, -1, -1},
        {"a click on the right arrow turns on a page", "50 move 590 240\n60 press left\n61 release left\n", 1, -1, -1},
        {"an arrow key selects the first cell, the next one steps", press(50, "DOWN") + press(70, "DOWN"), 0, 0, 1},
        {"Up wraps from row 0 to the column's last row", press(50, "DOWN") + press(70, "UP"), 0, 0, 3},
        {"last page: Down in column 2 wraps from row 1 to row 0",
         press(50, "NEXT") + press(60, "RIGHT") + press(80, "RIGHT") + press(100, "RIGHT") + press(120, "DOWN") +
             press(140, "DOWN"),
         11, 2, 0},
        {"last page: Right in row 2 wraps from column 1 to column 0",
         press(50, "NEXT") + press(60, "DOWN") + press(80, "DOWN") + press(100, "DOWN") + press(120, "RIGHT") +
             press(140, "RIGHT"),
         11, 0, 2},
        {"a held key steps every 10 frames", "50 key down RIGHT\n75 key up RIGHT\n", 0, 2, 0},
        {"the pointer selects the cell under it", "50 move 280 250\n", 0, 2, 2},
        {"a cell past the last page's entries is none", press(50, "NEXT") + "60 move 280 250\n", 11, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        see_only({});
        // Each journal ends with Esc at frame 300, so the gallery returns and its globals can be
        // checked afterwards.
        ASSERT_TRUE(run(c.journal + press(300, "ESCAPE"), [] { ui_run_gallery(0); }));
        EXPECT_EQ(g_gallery_page, c.page);
        EXPECT_EQ(g_gallery_cursor_x, c.x);
        EXPECT_EQ(g_gallery_cursor_y, c.y);
        // Leaving the gallery must release picture slots 1 to 9; a nonzero column count means a
        // slot is still held.
        for (int slot = 1; slot <= 9; ++slot) EXPECT_EQ(g_picture_slots[slot].shown.cols, 0) << "slot " << slot;
    }
}

TEST_F(GalleryScreen, ViewerStepsThroughSeenEntriesAndReturnsToTheLastPage) {
    struct Case {
        const char* what;
        std::initializer_list<int> seen;
        std::string journal;  // in the viewer, opened on cell (0, 0) at frame 50
        int entry, picture, page;
    } cases[] = {
        {"next shows the following seen entry", {0, 22}, press(150, "RETURN"), 22, 23, 1},
        {"previous wraps backwards", {0, 22}, press(150, "BACK"), 22, 23, 1},
        {"next twice comes back", {0, 22}, press(150, "RETURN") + press(200, "PRIOR"), 0, 1, 0},
        {"with one seen entry it stays", {0}, press(150, "RETURN") + press(200, "BACK"), 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        see_only(c.seen);
        g_gallery_view_entry = -1;
        // Down at 40 selects cell (0,0), Return at 50 opens the viewer, the Esc at 300 closes the
        // viewer and the Esc at 400 leaves the gallery.
        ASSERT_TRUE(run(press(40, "DOWN") + press(50, "RETURN") + c.journal + press(300, "ESCAPE") +
                            press(400, "ESCAPE"),
                        [] { ui_run_gallery(0); }));
        EXPECT_EQ(g_gallery_view_entry, c.entry);
        EXPECT_EQ(g_gallery_view_picture, c.picture);
        EXPECT_EQ(g_gallery_page, c.page);
        // Picture slot 13 holds the viewer's picture and must be empty afterwards.
        EXPECT_EQ(g_picture_slots[13].shown.cols, 0) << "the viewer's slot is released";
    }
    // An unseen cell opens nothing: Enter, then Esc leaves the gallery at once.
    see_only({22});
    g_gallery_view_entry = -1;
    ASSERT_TRUE(run(press(40, "DOWN") + press(50, "RETURN") + press(100, "ESCAPE"), [] { ui_run_gallery(0); }));
    EXPECT_EQ(g_gallery_view_entry, -1);
    see_only({});
}

TEST_F(GalleryScreen, TheViewedCellStaysSelectedUntilThePointerMoves) {
    // The viewer opens on cell (0, 0), where Down put the pointer, steps on to
    // entry 23 (page 1, cell (3, 0)) and is left at frame 300; its fades end by 370.
    struct Case {
        const char* what;
        std::string after;  // from frame 380
        int page, x, y;
    } cases[] = {
        {"the pointer stays: the viewed cell stays selected", "", 1, 3, 0},
        {"the pointer moves: the cell under it is selected", "380 move 300 250\n", 1, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Entries 0 and 23 are seen, so the viewer's step from 0 reaches 23, on page 1 at cell (3,
        // 0). That cell is what the cursor should show if the pointer stays still.
        see_only({0, 23});
        ASSERT_TRUE(run(press(40, "DOWN") + press(50, "RETURN") + press(150, "RETURN") + press(300, "ESCAPE") + c.after +
                            press(400, "ESCAPE"),
                        [] { ui_run_gallery(0); }));
        EXPECT_EQ(g_gallery_view_entry, 23);
        EXPECT_EQ(g_gallery_page, c.page);
        EXPECT_EQ(g_gallery_cursor_x, c.x);
        EXPECT_EQ(g_gallery_cursor_y, c.y);
    }
    see_only({});
}

}  // namespace
