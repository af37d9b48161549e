// The demo's message pictures end to end, headless: a slot whose record the
// check refuses (a call depth of 129), loaded from the title, shows the
// load-failure message from the demo's own sheet, with the line naming the field.
#include <cstdlib>

#include "app/app_save_file.h"
#include "demo_run_fixture.h"
#include "ui/ui_message_picture.h"
#include "vt_demo_messages.h"

namespace {

using namespace demo_run;

constexpr int kTitleLoadX = 320, kTitleLoadY = 388;  // the title's second item
constexpr int kSlotThreeX = 320, kSlotThreeY = 262;  // page 1, third row
constexpr int kBoxX = 128, kBoxY = 112;

class DemoMessageBox : public DemoRun {
protected:
    void SetUp() override {
        DemoRun::SetUp();
        build_glyph_cache();
    }
};

TEST_F(DemoMessageBox, ARefusedSlotShowsTheLoadFailureMessageFromTheDemosSheet) {
    SaveRecord record{};
    record.game_state.call_depth = 129;
    std::ofstream(folder_ / "save" / "save03.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(&record), sizeof record);
    // Frames 10 to 146 click the logo and the opening pictures away; the title waits from 150.
    std::string journal = "1 move " + std::to_string(kTitleLoadX) + " " + std::to_string(kTitleLoadY) + "\n";
    for (int frame = 10; frame < 150; frame += 6)
        journal += std::to_string(frame) + " press left\n" + std::to_string(frame + 2) + " release left\n";
    journal += click_at(196, kTitleLoadX, kTitleLoadY) + click_at(366, kSlotThreeX, kSlotThreeY);
    std::ofstream(folder_ / "journal.txt") << journal;
    const fs::path shown = folder_ / "box.png";
    run(410, folder_ / "journal.txt", " --dump-frame 400:" + shell_quote(shown.string()));
    EXPECT_NE(output_.find("game record refused: call depth"), std::string::npos) << output_;
    EXPECT_EQ(output_.find("message sheet not loaded"), std::string::npos) << output_;

    // Where the sheet's cell is opaque the frame shows it exactly.
    vt_tools::RgbaImage frame;
    std::string error;
    ASSERT_TRUE(vt_tools::read_png(shown.string(), frame, error)) << error;
    const vt_tools::RgbaImage sheet = vt_tools::demo_message_sheet_image(ui_message_sheet_number(kMessageLoadFailed));
    const int cell_x = ui_message_cell_x(kMessageLoadFailed), cell_y = ui_message_cell_y(kMessageLoadFailed);
    int opaque = 0, differing = 0;
    for (int y = 0; y < kMessageCellHeight; ++y)
        for (int x = 0; x < kMessageCellWidth; ++x) {
            const u8* s = &sheet.rgba[4 * (static_cast<size_t>(cell_y + y) * sheet.width + cell_x + x)];
            if (s[3] != 255) continue;
            ++opaque;
            const u8* f = &frame.rgba[4 * (static_cast<size_t>(kBoxY + y) * frame.width + kBoxX + x)];
            for (int c = 0; c < 3; ++c) differing += std::abs(f[c] - s[c]) > 1 ? 1 : 0;
        }
    EXPECT_GT(opaque, 2000) << "the cell's rim and text";
    EXPECT_EQ(differing, 0) << "the frame does not show the message's cell";
}

}  // namespace
