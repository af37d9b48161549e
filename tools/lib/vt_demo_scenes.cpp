// The story's places, drawn as layered shapes: sky, sea, land, buildings, lights.
#include "vt_demo_scenes.h"

#include <algorithm>
#include <cmath>

#include "vt_demo_palette.h"

namespace vt_tools {

namespace {

constexpr int kW = 640, kH = 480;

// A small fixed generator, so that stars and sparkles fall the same on every build.
struct Dice {
    u32 state;
    int next(int n) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<u32>(n));
    }
};

Rgba lerp(Rgba a, Rgba b, double t) {
    auto m = [&](u8 x, u8 y) { return static_cast<u8>(x + (y - x) * t); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), 255};
}

void sky(RgbaImage& image, int h, Rgba top, Rgba bottom) { vertical_gradient(image, 0, 0, kW, h, top, bottom); }

void stars(RgbaImage& image, int h, int count, u32 seed) {
    Dice dice{seed};
    for (int i = 0; i < count; ++i) {
        int x = dice.next(kW), y = dice.next(h), b = 150 + dice.next(100);
        blend(image, x, y, Rgba{255, 255, 230, static_cast<u8>(b)});
        if (dice.next(8) == 0) disc(image, x, y, 1, Rgba{255, 250, 220, 200});
    }
}

// Sea from y top down: a gradient with light wave strokes.
void sea(RgbaImage& image, int top, int bottom, Rgba near_horizon, Rgba near_shore, Rgba wave, u32 seed) {
    vertical_gradient(image, 0, top, kW, bottom - top, near_horizon, near_shore);
    Dice dice{seed};
    for (int i = 0; i < 160; ++i) {
        int y = top + 2 + dice.next(bottom - top - 2);
        int len = 6 + (y - top) / 4 + dice.next(12);
        int x = dice.next(kW);
        fill_blend(image, x, y, len, 1 + (y - top) / 90, with_alpha(wave, static_cast<u8>(60 + dice.next(80))));
    }
}

void moon_path(RgbaImage& image, int cx, int top, int bottom) {
    Dice dice{7};
    for (int y = top; y < bottom; y += 3) {
        int half = 6 + (y - top) / 5;
        int x = cx - half + dice.next(half * 2);
        fill_blend(image, x - 10, y, 20 + dice.next(20), 2, Rgba{250, 240, 200, 120});
    }
}

void house(RgbaImage& image, int x, int base, int w, int h, Rgba wall, Rgba roof, bool lit) {
    fill(image, x, base - h, w, h, wall);
    triangle(image, x - 6, base - h, x + w + 6, base - h, x + w / 2, base - h - h / 2, roof);
    for (int wx = x + 8; wx + 10 < x + w; wx += 22)
        fill(image, wx, base - h + 12, 10, 12, lit ? kAmber : Rgba{70, 90, 120, 255});
}

void lighthouse(RgbaImage& image, int cx, int base, int height, Rgba body, Rgba stripe, bool beam) {
    const int top_w = height / 8, bottom_w = height / 5;
    for (int y = 0; y < height; ++y) {
        int w = bottom_w - (bottom_w - top_w) * y / height;
        Rgba c = (y / (height / 6)) % 2 == 1 ? stripe : body;
        fill(image, cx - w / 2, base - y, w, 1, c);
    }
    const int top = base - height;
    fill(image, cx - top_w / 2 - 4, top - 4, top_w + 8, 5, Rgba{50, 50, 60, 255});
    fill(image, cx - top_w / 2 + 2, top - 22, top_w - 4, 18, beam ? Rgba{255, 240, 170, 255} : Rgba{90, 110, 130, 255});
    triangle(image, cx - top_w / 2 - 2, top - 22, cx + top_w / 2 + 2, top - 22, cx, top - 36, Rgba{60, 40, 40, 255});
    if (beam) {
        triangle(image, cx, top - 13, kW, top - 60, kW, top + 30, Rgba{255, 240, 180, 70});
        triangle(image, cx, top - 13, 0, top - 50, 0, top + 20, Rgba{255, 240, 180, 40});
        disc(image, cx, top - 13, 14, Rgba{255, 250, 210, 120});
    }
}

void tree(RgbaImage& image, int x, int base, int h, Rgba leaves) {
    fill(image, x - 5, base - h / 3, 10, h / 3, Rgba{80, 56, 40, 255});
    ellipse(image, x, base - h / 2 - h / 6, h / 4, h / 3, leaves);
    ellipse(image, x - h / 6, base - h / 2, h / 5, h / 4, lerp(leaves, kInk, 0.2));
    ellipse(image, x + h / 6, base - h / 2 + 6, h / 5, h / 4, lerp(leaves, kWhite, 0.08));
}

void lantern(RgbaImage& image, int x, int y, int size, Rgba glow) {
    disc(image, x, y, size * 2, with_alpha(glow, 50));
    ellipse(image, x, y, size, size * 5 / 4, glow);
    fill(image, x - size / 2, y - size * 5 / 4 - 2, size, 3, Rgba{60, 40, 30, 255});
    fill(image, x - size / 2, y + size * 5 / 4 - 1, size, 3, Rgba{60, 40, 30, 255});
}

void shelf(RgbaImage& image, int x, int y, int w, u32 seed) {
    fill(image, x, y, w, 8, Rgba{110, 72, 44, 255});
    Dice dice{seed};
    for (int at = x + 4; at < x + w - 20;) {
        int bw = 16 + dice.next(30), bh = 20 + dice.next(40);
        Rgba c{static_cast<u8>(90 + dice.next(120)), static_cast<u8>(60 + dice.next(90)), static_cast<u8>(40 + dice.next(80)), 255};
        if (dice.next(3) == 0) ellipse(image, at + bw / 2, y - bh / 2, bw / 2, bh / 2, c);
        else fill(image, at, y - bh, bw, bh, c);
        at += bw + 4 + dice.next(8);
    }
}

void music_box(RgbaImage& image, int cx, int base, int w, bool open) {
    const int h = w / 2;
    fill(image, cx - w / 2, base - h, w, h, Rgba{120, 66, 40, 255});
    outline(image, cx - w / 2, base - h, w, h, kGold, 3);
    fill(image, cx - w / 2 + 10, base - h + 14, w - 20, 6, Rgba{90, 48, 30, 255});
    disc(image, cx, base - h / 2 + 8, w / 14, kGold);
    if (open) {
        triangle(image, cx - w / 2, base - h, cx + w / 2, base - h, cx + w / 2 - 10, base - h - h, Rgba{140, 80, 50, 255});
        triangle(image, cx - w / 2, base - h, cx - w / 2 + 10, base - h - h, cx + w / 2 - 10, base - h - h, Rgba{140, 80, 50, 255});
        fill(image, cx - w / 3, base - h - 16, w * 2 / 3, 12, Rgba{200, 200, 210, 255});
        for (int i = 0; i < 12; ++i) fill(image, cx - w / 3 + 4 + i * w / 19, base - h - 14, 2, 8, Rgba{120, 120, 130, 255});
    }
}

// --- the places ---

RgbaImage town() {
    RgbaImage image = blank(kW, kH, kInk);
    sky(image, 250, Rgba{90, 160, 230, 255}, Rgba{200, 230, 250, 255});
    ellipse(image, 140, 80, 70, 22, Rgba{255, 255, 255, 200});
    ellipse(image, 190, 70, 50, 18, Rgba{255, 255, 255, 220});
    ellipse(image, 480, 110, 80, 20, Rgba{255, 255, 255, 170});
    sea(image, 250, 330, Rgba{40, 120, 180, 255}, Rgba{70, 160, 200, 255}, kWhite, 11);
    lighthouse(image, 560, 250, 110, kCream, Rgba{200, 60, 60, 255}, false);
    vertical_gradient(image, 0, 300, kW, 180, Rgba{170, 150, 120, 255}, Rgba{120, 100, 80, 255});
    const Rgba walls[] = {{230, 220, 200, 255}, {210, 200, 190, 255}, {240, 230, 210, 255}};
    const Rgba roofs[] = {{70, 90, 130, 255}, {150, 70, 50, 255}, {60, 110, 100, 255}};
    for (int i = 0; i < 7; ++i) house(image, 10 + i * 90, 360 + (i % 2) * 10, 70, 60 + (i % 3) * 10, walls[i % 3], roofs[i % 3], false);
    triangle(image, 250, 480, 390, 480, 330, 360, Rgba{190, 180, 160, 255});
    return image;
}

RgbaImage lighthouse_inside() {
    RgbaImage image = blank(kW, kH, kInk);
    vertical_gradient(image, 0, 0, kW, kH, Rgba{120, 84, 56, 255}, Rgba{70, 46, 32, 255});
    for (int x = 0; x < kW; x += 48) fill(image, x, 0, 3, kH, Rgba{90, 60, 40, 255});
    // The round window and the sea beyond it.
    disc(image, 430, 170, 92, Rgba{60, 40, 28, 255});
    disc(image, 430, 170, 80, Rgba{150, 200, 230, 255});
    fill(image, 350, 178, 160, 72, Rgba{50, 120, 170, 255});
    ellipse(image, 430, 178, 80, 2, kWhite);
    fill(image, 427, 90, 6, 160, Rgba{60, 40, 28, 255});
    fill(image, 350, 167, 160, 6, Rgba{60, 40, 28, 255});
    // The spiral stair going up at the left.
    for (int i = 0; i < 9; ++i) fill(image, 40 + i * 14, 420 - i * 42, 120, 10, Rgba{150, 110, 76, 255});
    line(image, 40, 430, 170, 40, 4, Rgba{60, 40, 28, 255});
    shelf(image, 250, 330, 360, 5);
    fill(image, 0, 400, kW, 80, Rgba{96, 64, 44, 255});
    fill(image, 0, 400, kW, 3, Rgba{60, 40, 28, 255});
    lantern(image, 300, 90, 16, kAmber);
    return image;
}

RgbaImage night_beach() {
    RgbaImage image = blank(kW, kH, kInk);
    sky(image, 260, Rgba{8, 12, 36, 255}, Rgba{40, 52, 100, 255});
    stars(image, 240, 260, 3);
    disc(image, 470, 90, 34, Rgba{250, 245, 220, 255});
    disc(image, 470, 90, 60, Rgba{250, 245, 220, 40});
    sea(image, 260, 380, Rgba{20, 36, 80, 255}, Rgba{30, 60, 110, 255}, kFoam, 5);
    moon_path(image, 470, 262, 380);
    vertical_gradient(image, 0, 380, kW, 100, Rgba{90, 84, 100, 255}, Rgba{60, 56, 72, 255});
    for (int x = 0; x < kW; x += 4) blend(image, x, 380 + static_cast<int>(3 * std::sin(x / 30.0)), with_alpha(kFoam, 160));
    lighthouse(image, 90, 270, 140, Rgba{160, 160, 180, 255}, Rgba{110, 60, 70, 255}, true);
    return image;
}

RgbaImage shrine() {
    RgbaImage image = blank(kW, kH, kInk);
    sky(image, 330, Rgba{150, 200, 170, 255}, Rgba{210, 230, 200, 255});
    for (int i = 0; i < 9; ++i) tree(image, 20 + i * 80, 330 - (i % 2) * 20, 260 + (i % 3) * 30, Rgba{50, 110, 70, 255});
    vertical_gradient(image, 0, 320, kW, 160, Rgba{150, 140, 110, 255}, Rgba{110, 100, 80, 255});
    triangle(image, 260, 480, 380, 480, 320, 320, Rgba{180, 175, 160, 255});
    const Rgba red{200, 50, 40, 255};
    fill(image, 236, 170, 14, 180, red);
    fill(image, 390, 170, 14, 180, red);
    fill(image, 200, 150, 240, 16, Rgba{40, 30, 30, 255});
    fill(image, 210, 166, 220, 12, red);
    fill(image, 220, 200, 200, 10, red);
    lantern(image, 160, 300, 12, Rgba{250, 220, 160, 255});
    lantern(image, 480, 300, 12, Rgba{250, 220, 160, 255});
    return image;
}

RgbaImage shop() {
    RgbaImage image = blank(kW, kH, kInk);
    vertical_gradient(image, 0, 0, kW, kH, Rgba{90, 70, 60, 255}, Rgba{50, 38, 34, 255});
    for (int row = 0; row < 4; ++row) shelf(image, 20, 90 + row * 90, 600, 100 + static_cast<u32>(row));
    fill(image, 0, 400, kW, 80, Rgba{70, 50, 40, 255});
    fill(image, 120, 370, 400, 40, Rgba{120, 80, 50, 255});
    lantern(image, 320, 40, 18, Rgba{250, 200, 120, 255});
    fill_blend(image, 0, 0, kW, kH, Rgba{250, 180, 90, 20});
    return image;
}

RgbaImage lighthouse_outside() {
    RgbaImage image = blank(kW, kH, kInk);
    sky(image, 300, Rgba{60, 60, 120, 255}, Rgba{250, 150, 110, 255});
    disc(image, 200, 290, 40, Rgba{255, 200, 120, 255});
    sea(image, 300, 400, Rgba{120, 80, 110, 255}, Rgba{60, 60, 100, 255}, Rgba{255, 190, 140, 255}, 9);
    vertical_gradient(image, 0, 400, kW, 80, Rgba{70, 60, 70, 255}, Rgba{40, 36, 50, 255});
    triangle(image, 300, 480, 640, 480, 640, 250, Rgba{40, 36, 50, 255});
    fill(image, 300, 420, 340, 60, Rgba{40, 36, 50, 255});
    lighthouse(image, 480, 362, 240, Rgba{230, 220, 220, 255}, Rgba{170, 60, 60, 255}, true);
    vertical_gradient(image, 0, 400, 300, 80, Rgba{70, 60, 70, 255}, Rgba{40, 36, 50, 255});
    return image;
}

RgbaImage storm() {
    RgbaImage image = blank(kW, kH, kInk);
    sky(image, 260, Rgba{40, 44, 56, 255}, Rgba{90, 96, 110, 255});
    for (int i = 0; i < 6; ++i) ellipse(image, 60 + i * 110, 60 + (i % 2) * 30, 120, 40, Rgba{60, 64, 76, 220});
    sea(image, 260, 400, Rgba{40, 56, 70, 255}, Rgba{60, 80, 90, 255}, kWhite, 13);
    for (int i = 0; i < 5; ++i) ellipse(image, 80 + i * 130, 300 + (i % 2) * 30, 70, 16, Rgba{220, 230, 235, 160});
    vertical_gradient(image, 0, 400, kW, 80, Rgba{80, 76, 80, 255}, Rgba{50, 48, 52, 255});
    lighthouse(image, 560, 280, 150, Rgba{150, 150, 160, 255}, Rgba{100, 60, 60, 255}, true);
    return image;
}

RgbaImage event_music_box() {
    RgbaImage image = blank(kW, kH, kInk);
    vertical_gradient(image, 0, 0, kW, kH, Rgba{60, 40, 40, 255}, Rgba{30, 20, 24, 255});
    disc(image, 320, 220, 230, Rgba{250, 200, 120, 40});
    vertical_gradient(image, 0, 340, kW, 140, Rgba{130, 86, 56, 255}, Rgba{90, 58, 38, 255});
    music_box(image, 320, 380, 300, true);
    for (int i = 0; i < 5; ++i) text(image, 180 + i * 70, 100 + (i % 2) * 30, 28, "♪", with_alpha(kGold, 200));
    return image;
}

RgbaImage event_festival() {
    RgbaImage image = blank(kW, kH, kInk);
    sky(image, kH, Rgba{20, 20, 50, 255}, Rgba{90, 50, 80, 255});
    stars(image, 200, 120, 21);
    for (int i = 0; i < 12; ++i) {
        int x = 30 + i * 54, y = 120 + static_cast<int>(18 * std::sin(i * 0.7));
        line(image, x - 27, y - 10, x + 27, y - 10, 1, Rgba{60, 40, 40, 255});
        lantern(image, x, y, 12, i % 2 == 0 ? Rgba{250, 120, 80, 255} : Rgba{250, 200, 110, 255});
    }
    // Stalls and people seen from behind.
    for (int i = 0; i < 4; ++i) {
        fill(image, 20 + i * 160, 260, 130, 120, Rgba{160, 60, 50, 255});
        fill(image, 14 + i * 160, 250, 142, 16, Rgba{240, 230, 210, 255});
    }
    fill(image, 0, 380, kW, 100, Rgba{70, 50, 60, 255});
    for (int i = 0; i < 7; ++i) {
        int x = 60 + i * 85, h = 120 + (i % 3) * 20;
        ellipse(image, x, 480 - h, 16, 18, Rgba{30, 24, 30, 255});
        triangle(image, x - 30, 480, x + 30, 480, x, 480 - h + 10, i % 2 == 0 ? Rgba{60, 60, 110, 255} : Rgba{110, 50, 70, 255});
    }
    return image;
}

RgbaImage event_lanterns() {
    RgbaImage image = blank(kW, kH, kInk);
    sky(image, 220, Rgba{6, 10, 30, 255}, Rgba{30, 40, 80, 255});
    stars(image, 210, 300, 33);
    sea(image, 220, kH, Rgba{14, 24, 60, 255}, Rgba{20, 40, 80, 255}, kFoam, 17);
    Dice dice{41};
    for (int i = 0; i < 26; ++i) {
        int y = 230 + dice.next(240);
        int size = 3 + (y - 220) / 28;
        int x = dice.next(kW);
        lantern(image, x, y, size, i % 3 == 0 ? Rgba{250, 150, 80, 255} : Rgba{250, 210, 130, 255});
        fill_blend(image, x - size, y + size * 2, size * 2, size * 2, Rgba{250, 200, 120, 50});
    }
    return image;
}

RgbaImage event_year_later() {
    RgbaImage image = blank(kW, kH, kInk);
    sky(image, 290, Rgba{120, 180, 240, 255}, Rgba{240, 230, 210, 255});
    disc(image, 120, 230, 50, Rgba{255, 240, 200, 255});
    sea(image, 290, 400, Rgba{80, 150, 200, 255}, Rgba{110, 180, 210, 255}, kWhite, 23);
    vertical_gradient(image, 0, 390, kW, 90, Rgba{120, 160, 90, 255}, Rgba{80, 120, 60, 255});
    lighthouse(image, 460, 400, 260, kCream, Rgba{200, 60, 60, 255}, false);
    // Two small figures on the hill.
    for (int i = 0; i < 2; ++i) {
        int x = 250 + i * 34;
        disc(image, x, 392, 8, Rgba{40, 30, 30, 255});
        triangle(image, x - 12, 440, x + 12, 440, x, 398, i == 0 ? Rgba{230, 240, 250, 255} : Rgba{60, 100, 170, 255});
    }
    return image;
}

struct SceneMaker {
    int number;
    RgbaImage (*make)();
};
constexpr SceneMaker kScenes[] = {
    {kBgTown, town},           {kBgLighthouseIn, lighthouse_inside}, {kBgNightBeach, night_beach},
    {kBgShrine, shrine},       {kBgShop, shop},                      {kBgLighthouseOut, lighthouse_outside},
    {kBgStorm, storm},         {kEventMusicBox, event_music_box},    {kEventFestival, event_festival},
    {kEventLanterns, event_lanterns}, {kEventYearLater, event_year_later},
};

// A mask overlay: every palette entry has colour c, the reveal order is level(x, y) 1-255.
template <typename Level>
std::vector<u8> mask_overlay(Rgba c, Level level) {
    RgbaImage image = blank(768, 512, with_alpha(c, 0));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) put(image, x, y, with_alpha(c, static_cast<u8>(std::clamp(level(x, y), 1, 255))));
    return encode_tx_grid(image, 1, 3, 2);
}

}  // namespace

RgbaImage demo_scene_image(int number) {
    for (const SceneMaker& scene : kScenes)
        if (scene.number == number) return scene.make();
    return blank(kW, kH, kInk);
}

std::vector<u8> demo_overlay(int number) {
    if (number == kOverlayMemory)
        return mask_overlay(Rgba{250, 248, 240, 255}, [](int x, int y) {
            double d = std::hypot(x - 320.0, (y - 240.0) * 1.3) / 400.0;
            return static_cast<int>(255 - 254 * std::min(1.0, d));
        });
    if (number == kOverlayDusk)
        return mask_overlay(Rgba{16, 24, 60, 255}, [](int x, int y) {
            return 255 - (y * 230 / 480 + static_cast<int>(12 * std::sin(x / 36.0)) + 12);
        });
    return mask_overlay(Rgba{0, 0, 0, 255}, [](int, int) { return 255; });
}

void demo_scene_pictures(std::vector<PictureJob>& jobs) {
    for (const SceneMaker& scene : kScenes)
        jobs.push_back([scene] { return PackEntry{1, scene.number, encode_tx(scene.make(), 4), true}; });
    for (int number : {kOverlayMemory, kOverlayDusk, kSceneCover})
        jobs.push_back([number] { return PackEntry{1, number, demo_overlay(number), true}; });
}

}  // namespace vt_tools
