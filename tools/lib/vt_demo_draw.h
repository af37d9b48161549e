// Drawing for the demo's generated pictures: fills, gradients, discs, frames,
// text through the program's own font layer, and box-filtered scaling.
#pragma once

#include <string>

#include "vt_picture.h"

namespace vt_tools {

struct Rgba {
    u8 r, g, b, a;
};

constexpr Rgba kClear{0, 0, 0, 0};

RgbaImage blank(int w, int h, Rgba c = kClear);

// put overwrites a pixel; blend lays c over it (straight alpha). Both ignore pixels outside.
void put(RgbaImage& image, int x, int y, Rgba c);
void blend(RgbaImage& image, int x, int y, Rgba c);
Rgba pixel(const RgbaImage& image, int x, int y);

void fill(RgbaImage& image, int x, int y, int w, int h, Rgba c);
void fill_blend(RgbaImage& image, int x, int y, int w, int h, Rgba c);
// Rows from top colour to bottom colour (overwriting).
void vertical_gradient(RgbaImage& image, int x, int y, int w, int h, Rgba top, Rgba bottom);
// A box with a rim of the given width (overwriting).
void panel(RgbaImage& image, int x, int y, int w, int h, Rgba inside, Rgba rim, int rim_width = 1);
// A rim only, inside the rectangle, laid over what is there.
void outline(RgbaImage& image, int x, int y, int w, int h, Rgba rim, int rim_width = 1);
// Filled ellipse with a soft one-pixel edge, laid over what is there.
void ellipse(RgbaImage& image, int cx, int cy, int rx, int ry, Rgba c);
void disc(RgbaImage& image, int cx, int cy, int radius, Rgba c);
// A filled triangle, laid over what is there.
void triangle(RgbaImage& image, int x0, int y0, int x1, int y1, int x2, int y2, Rgba c);
// A line of the given thickness, laid over what is there.
void line(RgbaImage& image, int x0, int y0, int x1, int y1, int thickness, Rgba c);

// Text (UTF-8) in a Japanese outline font of the given cell height, its cell's
// top-left at (x, y). Characters the font or Shift-JIS lack are left out.
void text(RgbaImage& image, int x, int y, int size, const std::string& utf8, Rgba c);
// The same with a one-pixel dark shadow below right, for text over pictures.
void text_shadowed(RgbaImage& image, int x, int y, int size, const std::string& utf8, Rgba c,
                   Rgba shadow = {0, 0, 0, 200});
int text_width(int size, const std::string& utf8);
// Text centred in the box (x, y, w, h).
void text_centred(RgbaImage& image, int x, int y, int w, int h, int size, const std::string& utf8, Rgba c);

// Copies src over dst at (x, y), blending by src alpha.
void draw_image(RgbaImage& dst, const RgbaImage& src, int x, int y);
// src shrunk (box filter) to w x h.
RgbaImage scaled(const RgbaImage& src, int w, int h);

// Tints every pixel: colour channels multiplied by c / 255 (alpha kept).
void tint(RgbaImage& image, Rgba c);

}  // namespace vt_tools
