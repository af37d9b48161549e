// The fireworks of the festival night, painted frame by frame for the movie:
// shells rise from the sea, burst into rings of sparks that fall and fade,
// over the night sky, the cape's dark line and the sea that mirrors them.
#pragma once

#include <vector>

#include "vt_picture.h"

namespace vt_tools {

constexpr int kFireworksFrames = 100;  // 4 s at 25 frames a second

// Frame n (0 to kFireworksFrames - 1) into rgb: w x h pixels of 0xRRGGBB.
void paint_fireworks(int n, int w, int h, std::vector<unsigned>& rgb);

// One frame of it as an opaque picture.
RgbaImage fireworks_picture(int n, int w, int h);

}  // namespace vt_tools
