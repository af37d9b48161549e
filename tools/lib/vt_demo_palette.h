// The demo's colours, shared by its sheets, screens and scenes: night-sea navy,
// sea teal, lantern gold and paper cream.
#pragma once

#include "vt_demo_draw.h"

namespace vt_tools {

constexpr Rgba kInk{18, 26, 52, 255};
constexpr Rgba kNavy{30, 44, 86, 255};
constexpr Rgba kDeep{22, 34, 70, 230};
constexpr Rgba kSea{44, 112, 140, 255};
constexpr Rgba kFoam{170, 220, 230, 255};
constexpr Rgba kGold{240, 200, 110, 255};
constexpr Rgba kAmber{250, 170, 70, 255};
constexpr Rgba kCream{250, 244, 228, 255};
constexpr Rgba kMist{190, 200, 220, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

constexpr Rgba with_alpha(Rgba c, u8 a) { return {c.r, c.g, c.b, a}; }

}  // namespace vt_tools
