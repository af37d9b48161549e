// Drawing primitives for the demo pictures.
#include "vt_demo_draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "plat_font.h"
#include "plat_text.h"

namespace vt_tools {

namespace {

// Integer linear mix: t = 0 gives a and t = range gives b. For example mix(0, 255, 1, 2) is 127. A
// range below 1 is raised to 1 so nothing divides by zero.
u8 mix(int a, int b, int t, int range) { return static_cast<u8>(a + (b - a) * t / std::max(range, 1)); }

// One open font per cell height and thread, closed when the thread ends.
struct FontTable {
    // Holds at most 16 cell heights. A 17th distinct size gets null, and run_text then draws
    // nothing and measures 0.
    static constexpr int kMax = 16;
    int count = 0;
    int sizes[kMax] = {};
    PlatFont* fonts[kMax] = {};
    ~FontTable() {
        for (int i = 0; i < count; ++i)
            if (fonts[i] != nullptr) plat_font_close(fonts[i]);
    }
    PlatFont* get(int size) {
        for (int i = 0; i < count; ++i)
            if (sizes[i] == size) return fonts[i];
        if (count == kMax) return nullptr;
        sizes[count] = size;
        // The result is cached even if the open failed, so a failed size keeps returning null
        // without another try. The destructor skips those null entries.
        fonts[count] = plat_font_open(nullptr, size, 400);
        return fonts[count++];
    }
};
// Each thread has its own table, so get needs no lock and each thread's fonts are closed when that
// thread ends.
thread_local FontTable g_fonts;

// Walks the Shift-JIS codes of a UTF-8 text.
template <typename Visit>
void for_each_code(const std::string& utf8, Visit visit) {
    std::string sjis;
    // If the text cannot be converted, no code is visited and run_text returns an advance of 0.
    if (!plat_utf8_to_sjis(utf8, sjis)) return;
    for (size_t i = 0; i < sjis.size();) {
        u8 lead = static_cast<u8>(sjis[i]);
        // A lead byte of 0x81-0x9F or 0xE0-0xFC starts a two-byte code (lead << 8 | trail). A lead
        // byte left alone at the end is visited as a one-byte code.
        bool wide = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
        u16 code = lead;
        if (wide && i + 1 < sjis.size()) {
            code = static_cast<u16>(lead << 8 | static_cast<u8>(sjis[i + 1]));
            i += 2;
        } else {
            i += 1;
        }
        visit(code);
    }
}

// Draws (or, with image null, measures) a text; returns the advance.
int run_text(RgbaImage* image, int x, int y, int size, const std::string& utf8, Rgba c) {
    PlatFont* font = g_fonts.get(size);
    if (font == nullptr) return 0;
    PlatFontMetrics metrics{};
    plat_font_metrics(font, &metrics);
    std::vector<u8> buffer(static_cast<size_t>(size + 8) * static_cast<size_t>(size + 8) * 2);
    int pen = x;
    for_each_code(utf8, [&](u16 code) {
        PlatGlyphMetrics m{};
        s32 bytes = plat_font_glyph(font, code, PlatGlyphFormat::gray8, &m, buffer.data(), static_cast<u32>(buffer.size()));
        // A negative result skips the glyph without moving the pen.
        if (bytes < 0) return;
        if (image != nullptr && bytes > 0) {
            // Bitmap rows are padded to a multiple of 4 bytes, so a glyph 13 wide is read with a
            // row stride of 16.
            const int row = static_cast<int>((m.black_box_w + 3) / 4 * 4);
            // The glyph's top is placed from the baseline at y + ascent, so texts of one size
            // drawn at one y share a baseline.
            const int left = pen + m.origin_x, top = y + metrics.ascent - m.origin_y;
            for (int r = 0; r < static_cast<int>(m.black_box_h); ++r)
                for (int p = 0; p < static_cast<int>(m.black_box_w); ++p) {
                    int level = buffer[static_cast<size_t>(r * row + p)];
                    if (level == 0) continue;
                    // The level is multiplied by 4, capped at 255, then scaled by the colour's
                    // alpha. For example level 10 at alpha 255 gives 40.
                    int alpha = std::min(255, level * 4) * c.a / 255;
                    blend(*image, left + p, top + r, Rgba{c.r, c.g, c.b, static_cast<u8>(alpha)});
                }
        }
        pen += m.advance_x;
    });
    // Measuring (image null) runs the same loop and advances the same way, so text_width matches
    // what text draws.
    return pen - x;
}

}  // namespace

RgbaImage blank(int w, int h, Rgba c) {
    RgbaImage image;
    image.width = w;
    image.height = h;
    image.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = c.r;
        image.rgba[i + 1] = c.g;
        image.rgba[i + 2] = c.b;
        image.rgba[i + 3] = c.a;
    }
    return image;
}

// Writes to pixels outside the image are dropped. Inside, all four channels are overwritten, alpha
// included.
void put(RgbaImage& image, int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    u8* p = &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

Rgba pixel(const RgbaImage& image, int x, int y) {
    // Reads outside the image return kClear, so copies, blends and scaling see transparency there.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return kClear;
    const u8* p = &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Straight-alpha source-over. For c.a 128 over an opaque pixel: out_a = 128 + 255 × 127 / 255 =
// 255, and each channel is (128s + 127t) / 255. Alpha 0 changes nothing, and alpha 255 is a plain
// put.
void blend(RgbaImage& image, int x, int y, Rgba c) {
    if (c.a == 0) return;
    if (c.a == 255) return put(image, x, y, c);
    Rgba d = pixel(image, x, y);
    int out_a = c.a + d.a * (255 - c.a) / 255;
    if (out_a == 0) return;
    auto channel = [&](int s, int t) {
        return static_cast<u8>((s * c.a + t * d.a * (255 - c.a) / 255) / out_a);
    };
    put(image, x, y, {channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b), static_cast<u8>(out_a)});
}

void fill(RgbaImage& image, int x, int y, int w, int h, Rgba c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) put(image, i, j, c);
}

void fill_blend(RgbaImage& image, int x, int y, int w, int h, Rgba c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) blend(image, i, j, c);
}

// Using h - 1 as the range makes the first row exactly top and the last exactly bottom. When h is
// 1, mix raises the range to 1 and the single row is top.
void vertical_gradient(RgbaImage& image, int x, int y, int w, int h, Rgba top, Rgba bottom) {
    for (int j = 0; j < h; ++j)
        fill(image, x, y + j, w, 1,
             {mix(top.r, bottom.r, j, h - 1), mix(top.g, bottom.g, j, h - 1), mix(top.b, bottom.b, j, h - 1),
              mix(top.a, bottom.a, j, h - 1)});
}

// Top and bottom span the full width; the sides fill only the rows between them, so no corner
// pixel is blended twice.
void outline(RgbaImage& image, int x, int y, int w, int h, Rgba rim, int rim_width) {
    fill_blend(image, x, y, w, rim_width, rim);
    fill_blend(image, x, y + h - rim_width, w, rim_width, rim);
    fill_blend(image, x, y + rim_width, rim_width, h - 2 * rim_width, rim);
    fill_blend(image, x + w - rim_width, y + rim_width, rim_width, h - 2 * rim_width, rim);
}

// The rim is blended over the inside colour, so a see-through rim mixes with it.
void panel(RgbaImage& image, int x, int y, int w, int h, Rgba inside, Rgba rim, int rim_width) {
    fill(image, x, y, w, h, inside);
    outline(image, x, y, w, h, rim, rim_width);
}

// Anti-aliased. d is the normalised distance from the centre, and (1 - d) × min(rx, ry) roughly
// counts pixels inside the edge. With rx = ry = 10, a pixel at distance 10 has edge 0 and coverage
// 0.5, so half the alpha. A radius of 0 or less draws nothing.
void ellipse(RgbaImage& image, int cx, int cy, int rx, int ry, Rgba c) {
    if (rx <= 0 || ry <= 0) return;
    for (int y = cy - ry - 1; y <= cy + ry + 1; ++y)
        for (int x = cx - rx - 1; x <= cx + rx + 1; ++x) {
            double dx = (x - cx) / static_cast<double>(rx), dy = (y - cy) / static_cast<double>(ry);
            double d = std::sqrt(dx * dx + dy * dy);
            double edge = (1.0 - d) * std::min(rx, ry);  // pixels inside the edge
            if (edge <= -0.5) continue;
            double cover = std::min(1.0, edge + 0.5);
            blend(image, x, y, {c.r, c.g, c.b, static_cast<u8>(c.a * cover)});
        }
}

void disc(RgbaImage& image, int cx, int cy, int radius, Rgba c) { ellipse(image, cx, cy, radius, radius, c); }

// Scans the bounding box and fills a pixel when all three edge values share a sign, so either
// winding works and pixels on an edge count. The products are long, and there is no anti-aliasing.
void triangle(RgbaImage& image, int x0, int y0, int x1, int y1, int x2, int y2, Rgba c) {
    int min_x = std::min({x0, x1, x2}), max_x = std::max({x0, x1, x2});
    int min_y = std::min({y0, y1, y2}), max_y = std::max({y0, y1, y2});
    auto side = [](int ax, int ay, int bx, int by, int px, int py) {
        return static_cast<long>(bx - ax) * (py - ay) - static_cast<long>(by - ay) * (px - ax);
    };
    for (int y = min_y; y <= max_y; ++y)
        for (int x = min_x; x <= max_x; ++x) {
            long a = side(x0, y0, x1, y1, x, y), b = side(x1, y1, x2, y2, x, y), d = side(x2, y2, x0, y0, x, y);
            if ((a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0)) blend(image, x, y, c);
        }
}

// steps is the larger of the x and y spans, so each step moves at most one pixel per axis; steps +
// 1 points are drawn, one for a zero-length line. Thick lines blend overlapping squares, so a
// see-through colour builds up where they overlap.
void line(RgbaImage& image, int x0, int y0, int x1, int y1, int thickness, Rgba c) {
    int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int s = 0; s <= steps; ++s) {
        int x = x0 + (x1 - x0) * s / std::max(steps, 1), y = y0 + (y1 - y0) * s / std::max(steps, 1);
        if (thickness <= 1) blend(image, x, y, c);
        else fill_blend(image, x - thickness / 2, y - thickness / 2, thickness, thickness, c);
    }
}

void text(RgbaImage& image, int x, int y, int size, const std::string& utf8, Rgba c) {
    run_text(&image, x, y, size, utf8, c);
}

// The shadow is drawn first, one pixel right and down, so the text covers it.
void text_shadowed(RgbaImage& image, int x, int y, int size, const std::string& utf8, Rgba c, Rgba shadow) {
    run_text(&image, x + 1, y + 1, size, utf8, shadow);
    run_text(&image, x, y, size, utf8, c);
}

int text_width(int size, const std::string& utf8) { return run_text(nullptr, 0, 0, size, utf8, kClear); }

// Horizontal centring uses the measured width; vertical centring uses the cell size. With w 200
// and a text 120 wide, the text starts at x + 40.
void text_centred(RgbaImage& image, int x, int y, int w, int h, int size, const std::string& utf8, Rgba c) {
    int width = text_width(size, utf8);
    run_text(&image, x + (w - width) / 2, y + (h - size) / 2, size, utf8, c);
}

// Blends src over dst at x, y; pixels falling outside dst are dropped by put.
void draw_image(RgbaImage& dst, const RgbaImage& src, int x, int y) {
    for (int j = 0; j < src.height; ++j)
        for (int i = 0; i < src.width; ++i) blend(dst, x + i, y + j, pixel(src, i, j));
}

// Box filter. Each output pixel averages the source block [x0, x1) × [y0, y1), which always has at
// least one pixel. Halving 640 to 320 maps x 5 to source 10..11; doubling maps x 5 to source 2
// alone. Colour and alpha are averaged separately.
RgbaImage scaled(const RgbaImage& src, int w, int h) {
    RgbaImage out = blank(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int x0 = x * src.width / w, x1 = std::max(x0 + 1, (x + 1) * src.width / w);
            int y0 = y * src.height / h, y1 = std::max(y0 + 1, (y + 1) * src.height / h);
            long sum[4] = {0, 0, 0, 0};
            long n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    Rgba p = pixel(src, sx, sy);
                    sum[0] += p.r;
                    sum[1] += p.g;
                    sum[2] += p.b;
                    sum[3] += p.a;
                    ++n;
                }
            put(out, x, y,
                {static_cast<u8>(sum[0] / n), static_cast<u8>(sum[1] / n), static_cast<u8>(sum[2] / n),
                 static_cast<u8>(sum[3] / n)});
        }
    return out;
}

// Multiplies r, g and b by the tint over 255 and leaves alpha as it is; c.a is not read. For
// example 200 with c.r 128 gives 100.
void tint(RgbaImage& image, Rgba c) {
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = static_cast<u8>(image.rgba[i] * c.r / 255);
        image.rgba[i + 1] = static_cast<u8>(image.rgba[i + 1] * c.g / 255);
        image.rgba[i + 2] = static_cast<u8>(image.rgba[i + 2] * c.b / 255);
    }
}

}  // namespace vt_tools
