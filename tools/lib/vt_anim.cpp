// ANM encoder.
#include "vt_anim.h"

namespace vt_tools {

namespace {

// Writes v as two bytes, low byte first; only the low 16 bits survive, so 300 gives 2C 01.
void put16(std::vector<u8>& out, int v) {
    out.push_back(static_cast<u8>(v));
    out.push_back(static_cast<u8>(v >> 8));
}

void put_rect(std::vector<u8>& out, const AnimRect& r) {
    put16(out, r.x);
    put16(out, r.y);
    put16(out, r.src_x);
    put16(out, r.src_y);
    put16(out, r.w);
    put16(out, r.h);
}

}  // namespace

std::vector<u8> encode_anim(const AnimFile& anim) {
    std::vector<u8> out;
    put16(out, 0);
    put_rect(out, anim.base);
    // The six frame counts come before any frame, so a reader knows how many 14-byte frames belong
    // to each track; 2 + 12 + 6 makes the 20-byte header.
    for (const auto& track : anim.tracks) out.push_back(static_cast<u8>(track.size()));
    for (const auto& track : anim.tracks)
        for (const AnimFrame& f : track) {
            put16(out, f.duration);
            put_rect(out, f.rect);
        }
    return out;
}

}  // namespace vt_tools
