// The particle sheet drawn by code: round flakes and oval petals whose size
// changes from frame to frame, the rear layer dimmer than the front one.
#include "vt_particle_sheet.h"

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

// One cell: an ellipse of radii rx, ry centred in the cell, soft at its rim.
void draw_cell(RgbaImage& image, int cell_x, int cell_y, double rx, double ry, u8 r, u8 g, u8 b) {
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            double dx = (x + 0.5 - 8) / rx, dy = (y + 0.5 - 8) / ry;
            double d = std::sqrt(dx * dx + dy * dy);
            if (d >= 1.0) continue;
            u8 a = static_cast<u8>(d < 0.7 ? 255 : 255 * (1.0 - d) / 0.3);
            put(image, cell_x + x, cell_y + y, r, g, b, a);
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
            draw_cell(image, x, 0, 3.0 + frame, 3.0 + frame, level, level, level);
            draw_cell(image, x, 16, 6.0, 2.5 + frame * 1.5, level, static_cast<u8>(level * 3 / 5),
                      static_cast<u8>(level * 4 / 5));
        }
    }
    return image;
}

}  // namespace vt_tools
