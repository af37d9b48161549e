// The demo's message sheets: every message the program can show in a box, in
// its cell of sheet 31001 + n / 4, with the program's own text for it.
#pragma once

#include <vector>

#include "vt_pack.h"
#include "vt_picture.h"

namespace vt_tools {

// Sheet `number` (766 x 448, four 383 x 224 cells); cells of messages the program
// never shows stay clear.
RgbaImage demo_message_sheet_image(int number);

// Every sheet that holds a shown message, as picture entries.
void demo_message_pictures(std::vector<PackEntry>& entries);

}  // namespace vt_tools
