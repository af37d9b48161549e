// Runs of pixels for the rasteriser, two pixels at a time in 16-bit lanes.
//
// A pixel's four bytes are widened to four 16-bit lanes, so one vector holds
// two pixels and every channel product (at most 255 * 255) and the rounding
// (at most 65,407) fit in a lane with no carry into the next one.
#include "soft/soft_spans.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace soft {

namespace {

// The lane order below (blue, green, red, alpha) is the byte order of an ARGB
// u32 on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "pixel lanes assume little-endian ARGB");

using Lanes = u16 __attribute__((vector_size(16)));  // two pixels: b, g, r, a, b, g, r, a
using Bytes = u8 __attribute__((vector_size(8)));

constexpr Lanes kAlphaLanes = {0, 0, 0, 255, 0, 0, 0, 255};
constexpr int kChunk = 8;  // pixels looked at together for an all-opaque or all-clear run

Lanes load2(const u32* p) {
    Bytes b;
    std::memcpy(&b, p, 8);
    return __builtin_convertvector(b, Lanes);
}

void store2(u32* p, Lanes v) {
    Bytes b = __builtin_convertvector(v, Bytes);
    std::memcpy(p, &b, 8);
}

// One pixel in the low half; the high half is zero and never stored.
Lanes load1(const u32* p) {
    Bytes b = {};
    std::memcpy(&b, p, 4);
    return __builtin_convertvector(b, Lanes);
}

void store1(u32* p, Lanes v) {
    Bytes b = __builtin_convertvector(v, Bytes);
    std::memcpy(p, &b, 4);
}

Lanes splat(u32 pixel) {
    u32 two[2] = {pixel, pixel};
    return load2(two);
}

// round(x / 255) per lane for x <= 65,025: the same steps as div255.
Lanes div255_lanes(Lanes x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

Lanes blend2(Lanes s, Lanes d) {
    Lanes a = __builtin_shufflevector(s, s, 3, 3, 3, 3, 7, 7, 7, 7);
    // Alpha 0 gives back d in every lane (d * 255 / 255), alpha lane included;
    // any other alpha makes the pixel opaque.
    Lanes drawn = reinterpret_cast<Lanes>(a != 0);
    return div255_lanes(s * a + d * (255 - a)) | (kAlphaLanes & drawn);
}

void blend_pairs(u32* dst, const u32* src, int n) {
    int i = 0;
    for (; i + 2 <= n; i += 2) store2(dst + i, blend2(load2(src + i), load2(dst + i)));
    if (i < n) store1(dst + i, blend2(load1(src + i), load1(dst + i)));
}

}  // namespace

void copy_span(u32* dst, const u32* src, int n) {
    for (int i = 0; i < n; ++i) dst[i] = src[i] | 0xFF000000u;
}

void blend_span(u32* dst, const u32* src, int n) {
    // Pictures are mostly wholly opaque or wholly clear: such runs are a copy
    // or nothing, and the blend is done only where it changes something.
    int i = 0;
    for (; i + kChunk <= n; i += kChunk) {
        u32 all = ~0u, any = 0;
        for (int k = 0; k < kChunk; ++k) {
            all &= src[i + k];
            any |= src[i + k];
        }
        if (all >> 24 == 255) std::memcpy(dst + i, src + i, kChunk * sizeof(u32));
        else if (any >> 24 != 0) blend_pairs(dst + i, src + i, kChunk);
    }
    blend_pairs(dst + i, src + i, n - i);
}

void fill_span(u32* dst, int n, u32 colour, bool blend) {
    u32 sa = colour >> 24;
    if (!blend || sa == 255) {
        std::fill(dst, dst + n, colour | 0xFF000000u);
        return;
    }
    if (sa == 0) return;
    // The source's share is the same for every pixel; 0 < sa < 255 makes every result opaque.
    const Lanes source = splat(colour) * static_cast<u16>(sa);
    const u16 ia = static_cast<u16>(255 - sa);
    int i = 0;
    for (; i + 2 <= n; i += 2) store2(dst + i, div255_lanes(source + load2(dst + i) * ia) | kAlphaLanes);
    if (i < n) store1(dst + i, div255_lanes(source + load1(dst + i) * ia) | kAlphaLanes);
}

void shade_span(u32* dst, const u32* src, u32 diffuse, int n) {
    const Lanes d = splat(diffuse);
    int i = 0;
    for (; i + 2 <= n; i += 2) store2(dst + i, div255_lanes(load2(src + i) * d));
    if (i < n) store1(dst + i, div255_lanes(load1(src + i) * d));
}

void shade_graded_span(u32* dst, const u32* src, const u32* colours, int n) {
    int i = 0;
    for (; i + 2 <= n; i += 2) store2(dst + i, div255_lanes(load2(src + i) * load2(colours + i)));
    if (i < n) store1(dst + i, div255_lanes(load1(src + i) * load1(colours + i)));
}

}  // namespace soft
