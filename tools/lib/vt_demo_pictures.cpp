// The demo pictures: simple shapes on the layouts the game cuts its pieces from.
#include "vt_demo_pictures.h"

#include <cstdio>

#include "vt_anim.h"

namespace vt_tools {

namespace {

struct Rgba {
    u8 r, g, b, a;
};

RgbaImage blank(int w, int h, Rgba c = {0, 0, 0, 0}) {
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

void put(RgbaImage& image, int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    u8* p = &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void fill(RgbaImage& image, int x, int y, int w, int h, Rgba c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) put(image, i, j, c);
}

// A filled box with a one-pixel rim in a lighter colour.
void panel(RgbaImage& image, int x, int y, int w, int h, Rgba inside, Rgba rim) {
    fill(image, x, y, w, h, inside);
    fill(image, x, y, w, 1, rim);
    fill(image, x, y + h - 1, w, 1, rim);
    fill(image, x, y, 1, h, rim);
    fill(image, x + w - 1, y, 1, h, rim);
}

void disc(RgbaImage& image, int cx, int cy, int radius, Rgba c) {
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) put(image, x, y, c);
}

constexpr Rgba kRim{230, 220, 180, 255};
constexpr Rgba kPanel{40, 50, 90, 255};
constexpr Rgba kButton{70, 90, 150, 230};
constexpr Rgba kLit{140, 160, 230, 240};
constexpr Rgba kMark{250, 200, 80, 255};

// The 3 x 3 window frame tiles at (0, 0): a rim along the outer edges of the frame.
void window_frame(RgbaImage& image) {
    for (int ty = 0; ty < 3; ++ty)
        for (int tx = 0; tx < 3; ++tx) {
            int x0 = tx * 40, y0 = ty * 40;
            fill(image, x0, y0, 40, 40, Rgba{20, 30, 60, 200});
            if (ty == 0) fill(image, x0, y0 + 2, 40, 3, kRim);
            if (ty == 2) fill(image, x0, y0 + 35, 40, 3, kRim);
            if (tx == 0) fill(image, x0 + 2, y0, 3, 40, kRim);
            if (tx == 2) fill(image, x0 + 35, y0, 3, 40, kRim);
        }
}

}  // namespace

RgbaImage demo_logo_image() {
    RgbaImage image = blank(640, 480, {10, 14, 40, 255});
    for (int y = 0; y < 480; ++y) fill(image, 0, y, 640, 1, Rgba{static_cast<u8>(10 + y / 12), 14, static_cast<u8>(40 + y / 8), 255});
    disc(image, 320, 220, 110, {240, 200, 90, 255});
    disc(image, 320, 220, 90, {10, 14, 40, 255});
    disc(image, 360, 190, 28, {240, 200, 90, 255});
    fill(image, 170, 370, 300, 8, {240, 200, 90, 255});
    return image;
}

RgbaImage demo_interface_sheet_image() {
    RgbaImage image = blank(768, 512);
    window_frame(image);
    // Name box: left cap, middle, right cap.
    panel(image, 262, 0, 40, 40, kPanel, kRim);
    fill(image, 302, 0, 40, 40, kPanel);
    fill(image, 302, 0, 40, 1, kRim);
    fill(image, 302, 39, 40, 1, kRim);
    panel(image, 342, 0, 40, 40, kPanel, kRim);
    // Window wait icon, two cells.
    disc(image, 277, 64, 8, kMark);
    disc(image, 307, 70, 8, kMark);
    // Skip and auto marks.
    panel(image, 262, 88, 52, 34, kButton, kMark);
    panel(image, 262, 122, 52, 34, kButton, kLit);
    // Choice arrows.
    for (int i = 0; i < 8; ++i) fill(image, 354 - i, 74 + 12 - i, 2 * i + 1, 1, kMark);
    for (int i = 0; i < 8; ++i) fill(image, 354 - i, 90 + 4 + i, 2 * i + 1, 1, kMark);
    // Full-screen wait icons 1-16, two cells each.
    for (int k = 0; k < 16; ++k) {
        disc(image, 334, 106 + 24 * k + 12, 6, kMark);
        disc(image, 358, 106 + 24 * k + 12, 4, kMark);
    }
    // Backlog scroll buttons, plain and highlighted.
    panel(image, 480, 0, 22, 220, kButton, kRim);
    panel(image, 502, 0, 22, 220, kLit, kRim);
    panel(image, 546, 0, 22, 220, kButton, kRim);
    panel(image, 568, 0, 22, 220, kLit, kRim);
    // Quick-save notice.
    panel(image, 0, 206, 272, 48, kPanel, kMark);
    // Window buttons: a label bar on a transparent ground.
    for (int i = 0; i < 5; ++i) fill(image, 96 * i + 20, 254 + 6, 56, 4, kRim);
    return image;
}

namespace {

RgbaImage save_sheet_image() {
    RgbaImage image = blank(768, 256);
    panel(image, 0, 0, 224, 48, kPanel, kRim);
    panel(image, 224, 0, 224, 48, kPanel, kMark);
    for (int i = 0; i < 9; ++i) {
        panel(image, 32 * i, 48, 32, 32, kButton, kRim);
        panel(image, 32 * i, 80, 32, 32, kLit, kMark);
    }
    panel(image, 0, 112, 520, 64, kLit, kMark);
    panel(image, 0, 176, 520, 64, kPanel, kRim);
    panel(image, 520, 112, 56, 24, kMark, kRim);
    return image;
}

RgbaImage system_menu_sheet_image() {
    RgbaImage image = blank(768, 512);
    const Rgba states[3] = {kButton, kLit, kMark};
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 8; ++i) panel(image, 184 * s, 40 * i, 184, 40, states[s], kRim);
    fill(image, 552, 0, 8, 480, kRim);
    panel(image, 368, 0, 184, 96, kPanel, kRim);
    panel(image, 0, 320, 144, 24, kPanel, kRim);
    panel(image, 144, 320, 168, 24, kPanel, kRim);
    panel(image, 312, 320, 120, 24, kPanel, kRim);
    // Labels.
    const int labels[][4] = {{0, 376, 96, 16}, {0, 392, 96, 16}, {0, 408, 96, 16}, {0, 424, 112, 16}, {0, 440, 80, 16},
                             {0, 456, 64, 16}, {64, 456, 112, 16}, {176, 456, 32, 16}, {208, 456, 80, 16}};
    for (const auto& l : labels) panel(image, l[0], l[1], l[2], l[3], kPanel, kRim);
    // Option buttons in their three states.
    for (int s = 0; s < 3; ++s) {
        panel(image, 80 * s, 344, 80, 16, states[s], kRim);
        panel(image, 112 * s, 360, 112, 16, states[s], kRim);
        for (int k = 0; k < 3; ++k) panel(image, 96 + 32 * s, 376 + 16 * k, 32, 16, states[s], kRim);
        panel(image, 192 + 64 * s, 376, 64, 16, states[s], kRim);
        panel(image, 192 + 80 * s, 392, 80, 16, states[s], kRim);
        panel(image, 192 + 64 * s, 408, 64, 16, states[s], kRim);
        panel(image, 112 + 32 * s, 424, 32, 16, states[s], kRim);
        for (int k = 0; k < 5; ++k) panel(image, 80 + 48 * k + 16 * s, 440, 16, 16, states[s], kRim);
        panel(image, 208 + 32 * s, 424, 32, 16, states[s], kRim);
        panel(image, 304 + 32 * s, 424, 32, 16, states[s], kRim);
    }
    return image;
}

RgbaImage background_image(bool warm) {
    RgbaImage image = blank(640, 480);
    for (int y = 0; y < 480; ++y) {
        u8 sky = static_cast<u8>(120 + y / 4);
        Rgba c = y < 330 ? Rgba{static_cast<u8>(warm ? sky : 60), static_cast<u8>(warm ? 120 : sky / 2 + 60), static_cast<u8>(warm ? 80 : sky), 255}
                         : Rgba{50, static_cast<u8>(90 + (y - 330) / 3), 40, 255};
        fill(image, 0, y, 640, 1, c);
    }
    disc(image, warm ? 500 : 120, 100, 40, {250, 240, 200, 255});
    return image;
}

RgbaImage palette_background_image() {
    // Few colours, so that it fits a 256-colour picture.
    RgbaImage image = blank(640, 480);
    for (int y = 0; y < 480; ++y) fill(image, 0, y, 640, 1, Rgba{static_cast<u8>(40 + y / 8 * 2), 60, static_cast<u8>(140 - y / 8), 255});
    fill(image, 0, 360, 640, 120, {60, 100, 50, 255});
    disc(image, 320, 120, 50, {250, 230, 160, 255});
    return image;
}

}  // namespace

RgbaImage demo_character_image() {
    RgbaImage image = blank(768, 512);
    const Rgba skin{250, 220, 190, 255}, hair{90, 50, 30, 255}, dress{180, 60, 90, 255}, eye{30, 30, 60, 255};
    // Body: 384 x 480 at (0, 0).
    disc(image, 192, 130, 70, hair);
    disc(image, 192, 145, 58, skin);
    fill(image, 112, 220, 160, 260, dress);
    fill(image, 176, 200, 32, 24, skin);
    // The base shows closed mouth and open eyes.
    fill(image, 162, 130, 16, 6, eye);
    fill(image, 206, 130, 16, 6, eye);
    fill(image, 184, 172, 16, 3, Rgba{160, 60, 60, 255});
    // Eye frames (64 x 16) at (400, 16 i): open, half, closed.
    for (int i = 0; i < 3; ++i) {
        fill(image, 400, 16 * i, 64, 16, skin);
        int h = i == 0 ? 6 : i == 1 ? 3 : 1;
        fill(image, 400 + 10, 16 * i + 8 - h / 2, 16, h, eye);
        fill(image, 400 + 54 - 16, 16 * i + 8 - h / 2, 16, h, eye);
    }
    // Mouth frames (32 x 16) at (480, 16 i): closed, half, open.
    for (int i = 0; i < 3; ++i) {
        fill(image, 480, 16 * i, 32, 16, skin);
        fill(image, 480 + 8, 16 * i + 6, 16, 2 + 3 * i, Rgba{160, 60, 60, 255});
    }
    return image;
}

void demo_pictures(std::vector<PackEntry>& entries, std::vector<LooseFile>& loose) {
    entries.push_back({1, 30010, encode_tx(demo_logo_image(), 4), true});
    entries.push_back({1, 30001, encode_tx(demo_interface_sheet_image(), 4), true});
    entries.push_back({1, 30002, encode_tx(save_sheet_image(), 4), true});
    entries.push_back({1, 30003, encode_tx(system_menu_sheet_image(), 4), true});
    entries.push_back({1, kDemoBackgroundTx, encode_tx(background_image(true), 4), true});
    entries.push_back({1, kDemoBackgroundTim2, encode_tim2(palette_background_image(), 5), true});
    entries.push_back({1, kDemoCharacter, encode_tx(demo_character_image(), 4), true});
    // Blink: eyes open for a while, then half, closed, half; mouth: closed, half, open, half.
    AnimFile anim;
    anim.base = {0, 0, 0, 0, 384, 480};
    const int eye_frames[] = {0, 1, 2, 1}, eye_durations[] = {150, 3, 4, 3};
    for (int i = 0; i < 4; ++i) anim.tracks[0].push_back({eye_durations[i], {160, 122, 400, 16 * eye_frames[i], 64, 16}});
    const int mouth_frames[] = {0, 1, 2, 1};
    for (int f : mouth_frames) anim.tracks[1].push_back({5, {176, 166, 480, 16 * f, 32, 16}});
    char path[64];
    std::snprintf(path, sizeof path, "data/ANM/ANM%05d.BIN", kDemoCharacter);
    loose.push_back({path, encode_anim(anim)});
}

}  // namespace vt_tools
