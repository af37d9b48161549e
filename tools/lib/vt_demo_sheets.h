// The three system sheets the game keeps loaded: the interface sheet (30001),
// the save/load sheet (30002) and the system-menu sheet (30003).
#pragma once

#include "vt_picture.h"

namespace vt_tools {

RgbaImage demo_interface_sheet_image();  // 768 x 512
RgbaImage demo_save_sheet_image();       // 768 x 256
RgbaImage demo_menu_sheet_image();       // 768 x 512

}  // namespace vt_tools
