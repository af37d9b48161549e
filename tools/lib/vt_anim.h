// ANM animation files: a base rectangle and up to six tracks of frames.
#pragma once

#include <vector>

#include "plat_types.h"

namespace vt_tools {

struct AnimRect {
    int x = 0, y = 0;          // offset from the anchor
    int src_x = 0, src_y = 0;  // source in the picture
    int w = 0, h = 0;
};

struct AnimFrame {
    int duration = 1;  // frames
    AnimRect rect;
};

struct AnimFile {
    AnimRect base;
    std::vector<AnimFrame> tracks[6];
};

// The ANM bytes: a 20-byte header, then the frames of tracks 0 to 5 (14 bytes each).
std::vector<u8> encode_anim(const AnimFile& anim);

}  // namespace vt_tools
