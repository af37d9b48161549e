// The particle sheet drawn by code: rain streaks for the straight fall, glowing
// points (fireflies, drifting lights) for the swaying fall and the arcs; the
// rear layer dimmer than the front one.
#include "vt_particle_sheet.h"

#include <algorithm>
#include <cmath>

namespace vt_tools {

namespace {

void put(RgbaImage& image, int x, int y, u8 r, u8 g, u8 b, u8 a) {
    u8* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

// A cell pixel laid over what the cell holds: the brighter alpha wins, so that
// shapes drawn into one cell merge instead of darkening each other.
void lay(RgbaImage& image, int x, int y, u8 r, u8 g, u8 b, double alpha) {
    if (alpha <= 0) return;
    u8* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
    const u8 a = static_cast<u8>(alpha >= 1.0 ? 255 : alpha * 255);
    if (a <= p[3]) return;
    put(image, x, y, r, g, b, a);
}

// Rain (effect A): a thin streak slanting a little, opaque along its middle and
// fading towards both ends; each frame a little longer, so the fall flickers.
void draw_streak(RgbaImage& image, int cell_x, int cell_y, int frame, u8 level) {
    const double half = 5.0 + frame;  // half the streak's length
    const u8 r = static_cast<u8>(level * 200 / 255), g = static_cast<u8>(level * 215 / 255), b = level;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const double along = y + 0.5 - 8;                  // from the cell's middle
            const double across = x + 0.5 - (8.5 - along / 8);  // the streak leans two pixels over its length
            const double end = std::abs(along) / half;
            if (end >= 1.0 || std::abs(across) >= 1.0) continue;
            const double width = std::abs(across) < 0.5 ? 1.0 : 0.35;
            lay(image, cell_x + x, cell_y + y, r, g, b, width * std::min(1.0, (1.0 - end) * 2.5));
        }
}

// Fireflies and drifting lights (effects B and C): a small opaque core in a soft
// halo whose size breathes from frame to frame.
void draw_glow(RgbaImage& image, int cell_x, int cell_y, int frame, u8 level) {
    const double halo = 4.0 + 1.5 * frame;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const double d = std::hypot(x + 0.5 - 8, y + 0.5 - 8);
            const double core = d < 1.6 ? 1.0 : 0.0;
            const double glow = d < halo ? 0.75 * (1.0 - d / halo) * (1.0 - d / halo) : 0.0;
            const double t = std::min(1.0, d / 3.0);  // white-gold core, yellow-green halo
            const u8 r = static_cast<u8>(level * (255 - 45 * t) / 255), g = static_cast<u8>(level * (250 - 5 * t) / 255),
                     b = static_cast<u8>(level * (200 - 110 * t) / 255);
            lay(image, cell_x + x, cell_y + y, r, g, b, std::max(core, glow));
        }
}

}  // namespace

RgbaImage particle_sheet_image() {
    RgbaImage image;
    image.width = 96;
    image.height = 32;
    image.rgba.assign(static_cast<size_t>(image.width) * image.height * 4, 0);
    for (int layer = 0; layer < 2; ++layer) {
        u8 level = layer == 0 ? 255 : 190;
        for (int frame = 0; frame < 3; ++frame) {
            int x = layer * 48 + frame * 16;
            draw_streak(image, x, 0, frame, level);
            draw_glow(image, x, 16, frame, level);
        }
    }
    return image;
}

}  // namespace vt_tools
