// The message sheets, drawn from the texts the program itself holds for its messages.
#include "vt_demo_messages.h"

#include <set>
#include <string>

#include "plat_text.h"
#include "ui/ui_message_picture.h"
#include "vt_demo_draw.h"

namespace vt_tools {

namespace {

constexpr Rgba kBoxFill{22, 34, 70, 235};
constexpr Rgba kBoxRim{240, 200, 110, 255};
constexpr Rgba kBoxLine{120, 170, 200, 255};
constexpr Rgba kTextColour{250, 244, 228, 255};
constexpr int kTextSize = 24;

// One cell: a framed panel with the message's text in its middle.
void message_cell(RgbaImage& sheet, int n) {
    const int x = ui_message_cell_x(n), y = ui_message_cell_y(n);
    const int w = kMessageCellWidth, h = kMessageCellHeight;
    panel(sheet, x, y, w, h, kBoxFill, kBoxRim, 2);
    outline(sheet, x + 6, y + 6, w - 12, h - 12, kBoxLine);
    text_centred(sheet, x, y, w, h, kTextSize, plat_sjis_to_utf8(ui_message_text(n)), kTextColour);
}

}  // namespace

RgbaImage demo_message_sheet_image(int number) {
    RgbaImage sheet = blank(kMessageSheetWidth, kMessageSheetHeight);
    for (int n : kShownMessages)
        if (ui_message_sheet_number(n) == number && ui_message_text(n) != nullptr) message_cell(sheet, n);
    return sheet;
}

void demo_message_pictures(std::vector<PackEntry>& entries) {
    std::set<int> sheets;
    for (int n : kShownMessages) sheets.insert(ui_message_sheet_number(n));
    for (int number : sheets) entries.push_back({1, number, encode_tx(demo_message_sheet_image(number), 4), true});
}

}  // namespace vt_tools
