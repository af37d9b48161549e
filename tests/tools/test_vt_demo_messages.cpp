// The demo's message sheets: the built content carries the sheet of every message
// the program shows, and each such message's cell is a framed box with text.
#include <gtest/gtest.h>

#include <cstdlib>

#include "content/arc_content_table.h"
#include "content/arc_loader.h"
#include "gfx/gfx_picture_formats.h"
#include "plat_file.h"
#include "ui/ui_message_picture.h"
#include "vt_demo_messages.h"

namespace {


TEST(DemoMessages, TheBuiltContentHasTheSheetOfEveryShownMessage) {
    plat_set_game_folder(VT_BINARY_DIR "/demo_content");
    arc_reset_content_table();
    for (int n : kShownMessages) {
        SCOPED_TRACE(n);
        u32 size = 0;
        s32 owned = 0;
        auto* data = static_cast<u8*>(arc_load_resource(RESOURCE_PICTURE, ui_message_sheet_number(n), &size, &owned, nullptr));
        ASSERT_NE(data, nullptr) << "sheet " << ui_message_sheet_number(n) << " is not in the demo";
        TxPicture tx{};
        EXPECT_EQ(gfx_parse_tx(data, size, &tx), PictureError::none);
        EXPECT_EQ(tx.cols, 3);
        EXPECT_EQ(tx.rows, 2);
        if (owned != 0) std::free(data);
    }
    plat_set_game_folder("");
    arc_reset_content_table();
}

TEST(DemoMessages, AShownMessageIsAFramedBoxWithTextAndTheOtherCellsStayClear) {
    for (int n : kShownMessages) {
        SCOPED_TRACE(n);
        const vt_tools::RgbaImage sheet = vt_tools::demo_message_sheet_image(ui_message_sheet_number(n));
        ASSERT_EQ(sheet.width, kMessageSheetWidth);
        ASSERT_EQ(sheet.height, kMessageSheetHeight);
        auto at = [&](int x, int y) { return &sheet.rgba[(static_cast<size_t>(y) * sheet.width + x) * 4]; };
        const int x0 = ui_message_cell_x(n), y0 = ui_message_cell_y(n);
        EXPECT_EQ(at(x0, y0)[3], 255) << "the cell's corner is its rim";
        EXPECT_EQ(at(x0 + kMessageCellWidth - 1, y0 + kMessageCellHeight - 1)[3], 255);
        // The text: light pixels on the dark box, in its middle band.
        int light = 0;
        for (int y = y0 + 80; y < y0 + 144; ++y)
            for (int x = x0 + 20; x < x0 + kMessageCellWidth - 20; ++x)
                if (at(x, y)[0] > 200 && at(x, y)[1] > 200) ++light;
        EXPECT_GT(light, 200) << "no text on the cell";
        // Cells of messages the program never shows are clear.
        for (int m = n / 4 * 4; m < n / 4 * 4 + 4; ++m) {
            if (ui_message_text(m) != nullptr) continue;
            EXPECT_EQ(at(ui_message_cell_x(m) + kMessageCellWidth / 2, ui_message_cell_y(m) + kMessageCellHeight / 2)[3], 0)
                << "message " << m;
        }
    }
}

}  // namespace
