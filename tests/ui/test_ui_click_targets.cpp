// A click takes the item under the pointer at the click: on every screen that
// lights its items from the pointer, a pointer moved onto another item and the
// left button pressed in one frame picks the item it arrived on, not the one
// lit in the frame before.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "app/app_system_file.h"
#include "script/vm_commands.h"
#include "script/vm_game_state.h"
#include "script/vm_restore.h"
#include "ui/ui_gallery.h"
#include "ui/ui_screen_fixture.h"
#include "ui/ui_title.h"

namespace {

using vt_screens::ScreenTest;

// The pointer rests on one item from frame `lit`, then moves onto another and
// clicks in frame `click`.
std::string rest_then_move_and_click(int lit, int x_from, int y_from, int click, int x_to, int y_to) {
    const std::string at = std::to_string(click);
    return std::to_string(lit) + " move " + std::to_string(x_from) + " " + std::to_string(y_from) + "\n" + at +
           " move " + std::to_string(x_to) + " " + std::to_string(y_to) + "\n" + at + " press left\n" +
           std::to_string(click + 1) + " release left\n";
}

// Title items lie in one column at (205, 335 + 36 r), 230 x 35.
int title_item_y(int item) { return 352 + 36 * item; }

// Three choices whose targets tell the pick; rows at (70, 342 + 26 r).
void offer_three_choices() {
    g_game_state.choice_count = 3;
    for (int i = 0; i < 3; ++i) {
        std::strcpy(g_game_state.choice_text[i], "\x91\x49\x91\xf0\x82\xa0");  // 選択あ
        g_game_state.choice_target[i] = 400 + 40 * static_cast<u32>(i);
        g_game_state.choice_id[i] = static_cast<u16>(100 + i);
    }
}
int choice_row_y(int row) { return 355 + 26 * row; }
int picked_choice() {
    for (int i = 0; i < 3; ++i)
        if (g_game_state.pc == g_game_state.choice_target[i]) return i;
    return -1;
}

class ClickTargets : public ScreenTest {
protected:
    void TearDown() override {
        // A pick leaves its rollback snapshot and its taken bit behind.
        g_rollback_count = 0;
        std::memset(g_system_record.choice_seen, 0, sizeof g_system_record.choice_seen);
        ScreenTest::TearDown();
    }
};

TEST_F(ClickTargets, AClickInTheFrameThePointerArrivesPicksTheItemUnderIt) {
    struct Row {
        const char* screen;
        std::string journal;
        std::function<void()> prepare;
        std::function<void()> body;
        std::function<int()> picked;
        int expected;
    };
    s32 code = -9;
    s32 choice = 0;
    const Row rows[] = {
        // Page 0 with three items is ready at frame 300 of a first entry: the
        // pointer lights the item that opens page 1, then the click lands on the start item.
        {"title, page 0", rest_then_move_and_click(300, 320, title_item_y(2), 320, 320, title_item_y(0)),
         [&] {
             g_system_record.system_vars[1] = 1;
             g_title_page = 0;
             choice = kTitleFirstEntry;
         },
         [&] { code = ui_show_title_menu(0, &choice); }, [&] { return static_cast<int>(code); }, 0},
        // Page 1, shown again after the music room, is ready at frame 100: the
        // music room is lit, the click lands on the gallery.
        {"title, page 1", rest_then_move_and_click(100, 320, title_item_y(1), 120, 320, title_item_y(0)),
         [&] {
             g_system_record.system_vars[1] = 1;
             g_title_page = 1;
             choice = TITLE_MUSIC_ROOM;
         },
         [&] { code = ui_show_title_menu(0, &choice); }, [&] { return static_cast<int>(code); }, TITLE_GALLERY},
        // Cells at (86 + 95 i, 103 + 73 j): cell (0, 0) is lit, the click lands on
        // cell (1, 0), which opens the viewer on entry 1; right clicks then leave both.
        {"gallery", rest_then_move_and_click(50, 131, 137, 70, 226, 137) + "200 press right\n201 release right\n" +
                        "320 press right\n321 release right\n",
         [] {
             std::memset(g_system_record.gallery_seen, 0, sizeof g_system_record.gallery_seen);
             for (int e : {0, 1}) app_set_seen_bit(g_system_record.gallery_seen, kGallerySeenBits, e);
             g_gallery_view_entry = -1;
         },
         [] { ui_run_gallery(0); }, [] { return static_cast<int>(g_gallery_view_entry); }, 1},
        {"choices", rest_then_move_and_click(5, 100, choice_row_y(0), 20, 100, choice_row_y(2)), offer_three_choices,
         [] { cmd_choice(); }, picked_choice, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.screen);
        g_game_state = GameState{};
        row.prepare();
        if (!run(row.journal, row.body, 600)) {
            ADD_FAILURE() << "the screen was still waiting for a pick";
            continue;
        }
        EXPECT_EQ(row.picked(), row.expected);
    }
}

}  // namespace
