// The particle sheet of the weather effects: 16x16 cells, three animation
// frames per layer. Row 0: the straight fall's flakes (front layer at x 0-47,
// rear layer at 48-95); row 1: the petals of the swaying and zig-zag falls.
#pragma once

#include "vt_picture.h"

namespace vt_tools {

RgbaImage particle_sheet_image();  // 96 x 32

}  // namespace vt_tools
