// The story's places, drawn as layered shapes: sky, sea, land, buildings, lights.
#include "vt_demo_scenes.h"

#include <algorithm>
#include <cmath>

#include "vt_demo_palette.h"

namespace vt_tools {

namespace {

// Every scene is drawn on a 640 x 480 canvas, and the helpers below use kW as the full width for
// skies, seas and beams; mask_overlay keeps only this area inside its larger 768 x 512 picture.
constexpr int kW = 640, kH = 480;

// A small fixed generator, so that stars and sparkles fall the same on every build.
struct Dice {
    // The whole generator is this one word; each maker seeds its own Dice, so scenes never share a
    // sequence, and inserting or removing a draw shifts every later value from the same Dice.
    u32 state;
    // A linear congruential step with unsigned wrap-around, then bits 16 and up reduced modulo n;
    // n must be positive, since n of 0 divides by zero.
    int next(int n) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<u32>(n));
    }
};

// Blends each colour channel a fraction t of the way from a to b, truncating toward zero, and
// always returns full alpha; for example the tree's shade, lerp({50,110,70}, kInk, 0.2), gives
// {43,93,66}.
Rgba lerp(Rgba a, Rgba b, double t) {
    auto m = [&](u8 x, u8 y) { return static_cast<u8>(x + (y - x) * t); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), 255};
}

// Overwrites rows 0 to h-1 across the full width; later layers are drawn over it.
void sky(RgbaImage& image, int h, Rgba top, Rgba bottom) { vertical_gradient(image, 0, 0, kW, h, top, bottom); }

// Scatters count single-pixel stars over rows 0 to h-1 with alpha 150 to 249; about one star in
// eight also gets a soft disc of radius 1.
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
    // The gradient overwrites rows top to bottom-1, and the strokes are then blended over it;
    // bottom - top must exceed 2, or the die's range is not positive.
    vertical_gradient(image, 0, top, kW, bottom - top, near_horizon, near_shore);
    Dice dice{seed};
    // Strokes lengthen and thicken with depth: with top 260, a stroke at y 350 is 28 to 39 pixels
    // long and 2 rows tall, at alpha 60 to 139.
    for (int i = 0; i < 160; ++i) {
        int y = top + 2 + dice.next(bottom - top - 2);
        int len = 6 + (y - top) / 4 + dice.next(12);
        int x = dice.next(kW);
        fill_blend(image, x, y, len, 1 + (y - top) / 90, with_alpha(wave, static_cast<u8>(60 + dice.next(80))));
    }
}

// Fixed seed 7, so every scene that calls this gets the same shimmer pattern for the same
// arguments.
void moon_path(RgbaImage& image, int cx, int top, int bottom) {
    Dice dice{7};
    // Every third row gets one short blended stroke; the band it can fall in widens by one pixel
    // per five rows below top, so the path fans out toward the viewer.
    for (int y = top; y < bottom; y += 3) {
        int half = 6 + (y - top) / 5;
        int x = cx - half + dice.next(half * 2);
        fill_blend(image, x - 10, y, 20 + dice.next(20), 2, Rgba{250, 240, 200, 120});
    }
}

// base is the wall's bottom edge and the wall rises h above it; the roof overhangs 6 pixels on
// each side and peaks h/2 above the wall.
void house(RgbaImage& image, int x, int base, int w, int h, Rgba wall, Rgba roof, bool lit) {
    fill(image, x, base - h, w, h, wall);
    triangle(image, x - 6, base - h, x + w + 6, base - h, x + w / 2, base - h - h / 2, roof);
    // Windows start 8 pixels in and repeat every 22 while a whole 10-pixel window still fits; a
    // 70-wide house gets three, at offsets 8, 30 and 52.
    for (int wx = x + 8; wx + 10 < x + w; wx += 22)
        fill(image, wx, base - h + 12, 10, 12, lit ? kAmber : Rgba{70, 90, 120, 255});
}

// Draws the tower one row at a time from base upward, its width tapering linearly from height/5 at
// the bottom toward height/8 at the top; height must be at least 6 or the stripe period height/6
// divides by zero.
void lighthouse(RgbaImage& image, int cx, int base, int height, Rgba body, Rgba stripe, bool beam) {
    const int top_w = height / 8, bottom_w = height / 5;
    for (int y = 0; y < height; ++y) {
        int w = bottom_w - (bottom_w - top_w) * y / height;
        // Bands alternate every height/6 rows, starting with body; at height 140 the period is 23,
        // so rows 23 to 45 are stripe.
        Rgba c = (y / (height / 6)) % 2 == 1 ? stripe : body;
        fill(image, cx - w / 2, base - y, w, 1, c);
    }
    // The gallery, lamp box and roof are placed from top, the tower's highest row, so they sit on
    // the taper whatever the height.
    const int top = base - height;
    fill(image, cx - top_w / 2 - 4, top - 4, top_w + 8, 5, Rgba{50, 50, 60, 255});
    fill(image, cx - top_w / 2 + 2, top - 22, top_w - 4, 18, beam ? Rgba{255, 240, 170, 255} : Rgba{90, 110, 130, 255});
    triangle(image, cx - top_w / 2 - 2, top - 22, cx + top_w / 2 + 2, top - 22, cx, top - 36, Rgba{60, 40, 40, 255});
    // The beam is two blended triangles from the lamp's middle to both picture edges, the right
    // one stronger (alpha 70) than the left (40), with a glow disc over the lamp.
    if (beam) {
        triangle(image, cx, top - 13, kW, top - 60, kW, top + 30, Rgba{255, 240, 180, 70});
        triangle(image, cx, top - 13, 0, top - 50, 0, top + 20, Rgba{255, 240, 180, 40});
        disc(image, cx, top - 13, 14, Rgba{255, 250, 210, 120});
    }
}

// Trunk in the lower third, then three leaf ellipses; the darker left clump and the lighter right
// clump come from lerp toward kInk and kWhite, and the right one is drawn last so it lies on top.
void tree(RgbaImage& image, int x, int base, int h, Rgba leaves) {
    fill(image, x - 5, base - h / 3, 10, h / 3, Rgba{80, 56, 40, 255});
    ellipse(image, x, base - h / 2 - h / 6, h / 4, h / 3, leaves);
    ellipse(image, x - h / 6, base - h / 2, h / 5, h / 4, lerp(leaves, kInk, 0.2));
    ellipse(image, x + h / 6, base - h / 2 + 6, h / 5, h / 4, lerp(leaves, kWhite, 0.08));
}

// The halo of radius 2 * size is blended first so the body and its caps cover its middle; caps are
// 3 rows tall at the top and bottom of the body.
void lantern(RgbaImage& image, int x, int y, int size, Rgba glow) {
    disc(image, x, y, size * 2, with_alpha(glow, 50));
    ellipse(image, x, y, size, size * 5 / 4, glow);
    fill(image, x - size / 2, y - size * 5 / 4 - 2, size, 3, Rgba{60, 40, 30, 255});
    fill(image, x - size / 2, y + size * 5 / 4 - 1, size, 3, Rgba{60, 40, 30, 255});
}

// Items stand on the board's top edge at y and are laid left to right while the next start is more
// than 20 pixels before the end; each item takes seven draws (width, height, three channels,
// shape, gap).
void shelf(RgbaImage& image, int x, int y, int w, u32 seed) {
    fill(image, x, y, w, 8, Rgba{110, 72, 44, 255});
    Dice dice{seed};
    for (int at = x + 4; at < x + w - 20;) {
        int bw = 16 + dice.next(30), bh = 20 + dice.next(40);
        Rgba c{static_cast<u8>(90 + dice.next(120)), static_cast<u8>(60 + dice.next(90)), static_cast<u8>(40 + dice.next(80)), 255};
        // One item in three is round, the others square-cornered.
        if (dice.next(3) == 0) ellipse(image, at + bw / 2, y - bh / 2, bw / 2, bh / 2, c);
        else fill(image, at, y - bh, bw, bh, c);
        // Gaps of 4 to 11 pixels between items.
        at += bw + 4 + dice.next(8);
    }
}

// The box is w wide and w/2 tall with its bottom at base; with w 300 the brass plate has radius 21
// and the keyhole's round part radius 6.
void music_box(RgbaImage& image, int cx, int base, int w, bool open) {
    const int h = w / 2;
    fill(image, cx - w / 2, base - h, w, h, Rgba{120, 66, 40, 255});
    outline(image, cx - w / 2, base - h, w, h, kGold, 3);
    fill(image, cx - w / 2 + 10, base - h + 14, w - 20, 6, Rgba{90, 48, 30, 255});
    // The brass plate on its side with the one keyhole, its key long lost.
    disc(image, cx, base - h / 2 + 8, w / 14, kGold);
    disc(image, cx, base - h / 2 + 4, w / 60 + 1, Rgba{40, 24, 16, 255});
    triangle(image, cx - w / 80 - 1, base - h / 2 + 16, cx + w / 80 + 1, base - h / 2 + 16, cx, base - h / 2 + 4, Rgba{40, 24, 16, 255});
    // When open, the two triangles make one lid quad leaning back and rising a full box height
    // above the top; the comb's 12 teeth sit w/19 apart, 15 pixels at w 300.
    if (open) {
        triangle(image, cx - w / 2, base - h, cx + w / 2, base - h, cx + w / 2 - 10, base - h - h, Rgba{140, 80, 50, 255});
        triangle(image, cx - w / 2, base - h, cx - w / 2 + 10, base - h - h, cx + w / 2 - 10, base - h - h, Rgba{140, 80, 50, 255});
        fill(image, cx - w / 3, base - h - 16, w * 2 / 3, 12, Rgba{200, 200, 210, 255});
        for (int i = 0; i < 12; ++i) fill(image, cx - w / 3 + 4 + i * w / 19, base - h - 14, 2, 8, Rgba{120, 120, 130, 255});
    }
}

// Patches where the old tower's paint has come off, inside its outline.
void peeling_paint(RgbaImage& image, int cx, int base, int height, u32 seed) {
    // Takes cx, base and height as lighthouse does and repeats its taper, so each patch lands
    // inside the tower's body when called with the same values, as lighthouse_day does.
    Dice dice{seed};
    const int top_w = height / 8, bottom_w = height / 5;
    for (int i = 0; i < 18; ++i) {
        // Rows 20 to height-21 only, keeping patches off the foot and the gallery.
        const int y = 20 + dice.next(height - 40);
        // At height 240, row 120 has width 48 - 18 * 120 / 240 = 39.
        const int w = bottom_w - (bottom_w - top_w) * y / height;
        // Six pixels of margin on each side; the max keeps the die's range at least 1 on narrow
        // rows.
        const int x = cx - w / 2 + 6 + dice.next(std::max(1, w - 12));
        ellipse(image, x, base - y, 2 + dice.next(4), 2 + dice.next(6), Rgba{150, 140, 136, 170});
    }
}

// The new light on the cape: a slim white post with a small lamp, lit or not.
void small_light(RgbaImage& image, int cx, int base, int height, bool lit) {
    // base is the ground line: a 6-row plinth, then a post height-6 tall with a shaded left edge,
    // the 14 x 14 lamp box on top and a small roof over it.
    fill(image, cx - 14, base - 6, 28, 6, Rgba{150, 150, 150, 255});
    fill(image, cx - 4, base - height, 8, height - 6, Rgba{245, 245, 240, 255});
    fill(image, cx - 4, base - height, 3, height - 6, Rgba{220, 220, 215, 255});
    fill(image, cx - 7, base - height - 14, 14, 14, lit ? Rgba{255, 240, 170, 255} : Rgba{150, 180, 190, 255});
    outline(image, cx - 7, base - height - 14, 14, 14, Rgba{60, 70, 80, 255});
    triangle(image, cx - 9, base - height - 14, cx + 9, base - height - 14, cx, base - height - 22, Rgba{60, 70, 80, 255});
    // Lit adds two blended glow discs centred on the lamp box, a wide faint one and a smaller
    // brighter one.
    if (lit) {
        disc(image, cx, base - height - 7, 22, Rgba{255, 240, 180, 60});
        disc(image, cx, base - height - 7, 11, Rgba{255, 245, 200, 110});
    }
}

// A fishermen's hut: boards, a dark door, nets and glass floats hung on the wall.
void fishing_hut(RgbaImage& image, int x, int base, int w, int h) {
    // base is the hut's ground line; boards every 14 pixels, a roof overhanging 14 pixels each
    // side and rising h/3, and a 32 x 56 door in the middle.
    fill(image, x, base - h, w, h, Rgba{120, 88, 60, 255});
    for (int bx = x; bx < x + w; bx += 14) fill(image, bx, base - h, 2, h, Rgba{90, 64, 44, 255});
    triangle(image, x - 14, base - h, x + w + 14, base - h, x + w / 2, base - h - h / 3, Rgba{80, 70, 70, 255});
    fill(image, x + w / 2 - 16, base - 56, 32, 56, Rgba{50, 36, 28, 255});
    // Seven slanting net strands and one strand across them, all thin and half transparent.
    for (int i = 0; i < 7; ++i) line(image, x + 8 + i * 10, base - h + 10, x + 4 + i * 12, base - 30, 1, Rgba{200, 190, 160, 160});
    line(image, x + 6, base - h + 40, x + 80, base - h + 34, 1, Rgba{200, 190, 160, 160});
    const Rgba glass[] = {{70, 170, 120, 255}, {90, 190, 150, 255}, {60, 140, 170, 255}};
    // Four floats in a 2 x 2 grid near the right wall, each with a highlight and a hanging cord;
    // colours cycle through the three, so the fourth float repeats the first.
    for (int i = 0; i < 4; ++i) {
        const int fx = x + w - 60 + (i % 2) * 26, fy = base - h + 26 + (i / 2) * 28;
        disc(image, fx, fy, 10, glass[i % 3]);
        disc(image, fx - 3, fy - 3, 3, Rgba{230, 255, 240, 200});
        line(image, fx, fy - 10, fx, fy - 18, 1, Rgba{200, 190, 160, 255});
    }
}

// The great lens of the lamp room: rings of glass round a bright middle, on a brass stand.
void great_lens(RgbaImage& image, int cx, int cy, int r) {
    // The stand sits below the lens, from cy + r down 90 rows, with a wider foot at the bottom and
    // a light band across it.
    fill(image, cx - r / 2, cy + r, r, 90, Rgba{150, 110, 50, 255});
    fill(image, cx - r / 2 - 10, cy + r + 80, r + 20, 10, Rgba{120, 86, 40, 255});
    fill(image, cx - r / 2, cy + r + 30, r, 4, Rgba{200, 160, 80, 255});
    ellipse(image, cx, cy, r, r + 10, Rgba{120, 150, 160, 255});
    // Rings step inward by r/6, so r must be at least 6 or the loop never ends; with r 110 the
    // step is 18, giving seven rings from 110 down to 2, each a bit taller than wide (ring 56 is
    // 61 tall).
    for (int ring = r; ring > 0; ring -= r / 6) {
        ellipse(image, cx, cy, ring, ring + 10 * ring / r, Rgba{170, 200, 210, 110});
        ellipse(image, cx, cy, ring - 3, ring - 3 + 10 * ring / r, Rgba{110, 140, 150, 90});
    }
    // A pale vertical glint through the whole lens, then the bright middle and a small highlight
    // up and left.
    fill_blend(image, cx - 2, cy - r - 10, 4, 2 * r + 20, Rgba{230, 240, 245, 120});
    disc(image, cx, cy, r / 4, Rgba{230, 240, 230, 220});
    disc(image, cx - r / 3, cy - r / 3, r / 8, Rgba{255, 255, 255, 120});
}

// Storm clouds and a dark sea seen through glass, with runs of rain on it;
// drawn apart and laid in, so that nothing reaches past the glass.
void storm_view(RgbaImage& image, int x, int y, int w, int h, u32 seed) {
    // Drawn into its own w x h picture so every stroke is cut at that picture's edges, then
    // blended in by draw_image at (x, y); drawing straight onto image would let clouds and rain
    // spill onto the frame.
    RgbaImage view = blank(w, h);
    // Sky over the top three fifths, sea below it.
    vertical_gradient(view, 0, 0, w, h * 3 / 5, Rgba{40, 44, 58, 255}, Rgba{80, 88, 104, 255});
    vertical_gradient(view, 0, h * 3 / 5, w, h - h * 3 / 5, Rgba{36, 52, 66, 255}, Rgba{56, 74, 86, 255});
    Dice dice{seed};
    // Counts scale with the size: for the stair window, 188 x 296, this is 6 clouds, 8 whitecaps
    // and 61 rain streaks (55648 / 900).
    for (int i = 0; i < w / 40 + 2; ++i)
        ellipse(view, dice.next(w), dice.next(h / 3), 40 + dice.next(40), 12 + dice.next(10), Rgba{60, 64, 78, 220});
    for (int i = 0; i < w / 30 + 2; ++i)
        fill_blend(view, dice.next(w), h * 3 / 5 + dice.next(h * 2 / 5), 10 + dice.next(30), 2, Rgba{220, 230, 235, 150});
    for (int i = 0; i < w * h / 900; ++i) {
        const int rx = dice.next(w), ry = dice.next(h), len = 6 + dice.next(14);
        // Each streak slants one pixel left, and its end is clamped to the last row.
        line(view, rx, ry, rx - 1, std::min(h - 1, ry + len), 1, Rgba{200, 215, 230, 110});
    }
    draw_image(image, view, x, y);
}

// --- the places ---

RgbaImage town() {
    // Layers are drawn back to front, so each later call covers what lies under it: sky, clouds,
    // sea, lighthouse, ground, houses, path.
    RgbaImage image = blank(kW, kH, kInk);
    sky(image, 250, Rgba{90, 160, 230, 255}, Rgba{200, 230, 250, 255});
    ellipse(image, 140, 80, 70, 22, Rgba{255, 255, 255, 200});
    ellipse(image, 190, 70, 50, 18, Rgba{255, 255, 255, 220});
    ellipse(image, 480, 110, 80, 20, Rgba{255, 255, 255, 170});
    sea(image, 250, 330, Rgba{40, 120, 180, 255}, Rgba{70, 160, 200, 255}, kWhite, 11);
    lighthouse(image, 560, 250, 110, kCream, Rgba{200, 60, 60, 255}, false);
    // The ground starts at 300 and overwrites the sea's lower 30 rows, so the sea shows only from
    // 250 to 299.
    vertical_gradient(image, 0, 300, kW, 180, Rgba{170, 150, 120, 255}, Rgba{120, 100, 80, 255});
    const Rgba walls[] = {{230, 220, 200, 255}, {210, 200, 190, 255}, {240, 230, 210, 255}};
    const Rgba roofs[] = {{70, 90, 130, 255}, {150, 70, 50, 255}, {60, 110, 100, 255}};
    // Seven houses 90 pixels apart, bases alternating between 360 and 370, heights cycling 60, 70,
    // 80, walls and roofs cycling through the three colours.
    for (int i = 0; i < 7; ++i) house(image, 10 + i * 90, 360 + (i % 2) * 10, 70, 60 + (i % 3) * 10, walls[i % 3], roofs[i % 3], false);
    triangle(image, 250, 480, 390, 480, 330, 360, Rgba{190, 180, 160, 255});
    return image;
}

// Wooden wall with dark boards every 48 pixels, a round window onto the sea, a stair, a shelf, a
// chart, photographs and a lantern.
RgbaImage lighthouse_inside() {
    // The frame disc is drawn first and the glass over it, leaving a 12-pixel rim.
    RgbaImage image = blank(kW, kH, kInk);
    vertical_gradient(image, 0, 0, kW, kH, Rgba{120, 84, 56, 255}, Rgba{70, 46, 32, 255});
    for (int x = 0; x < kW; x += 48) fill(image, x, 0, 3, kH, Rgba{90, 60, 40, 255});
    // The round window and the sea beyond it.
    disc(image, 430, 170, 92, Rgba{60, 40, 28, 255});
    disc(image, 430, 170, 80, Rgba{150, 200, 230, 255});
    fill(image, 350, 178, 160, 72, Rgba{50, 120, 170, 255});
    ellipse(image, 430, 178, 80, 2, kWhite);
    // Window bars: a vertical one at x 427 to 432 and a horizontal one at y 167 to 172.
    fill(image, 427, 90, 6, 160, Rgba{60, 40, 28, 255});
    fill(image, 350, 167, 160, 6, Rgba{60, 40, 28, 255});
    // The spiral stair going up at the left.
    for (int i = 0; i < 9; ++i) fill(image, 40 + i * 14, 420 - i * 42, 120, 10, Rgba{150, 110, 76, 255});
    line(image, 40, 430, 170, 40, 4, Rgba{60, 40, 28, 255});
    shelf(image, 250, 330, 360, 5);
    // The old sea chart and the faded photographs on the wall.
    panel(image, 186, 150, 120, 84, Rgba{226, 212, 170, 255}, Rgba{120, 90, 60, 255}, 2);
    line(image, 196, 220, 230, 170, 1, Rgba{110, 130, 150, 255});
    line(image, 230, 170, 296, 196, 1, Rgba{110, 130, 150, 255});
    ellipse(image, 262, 206, 22, 10, Rgba{170, 150, 110, 255});
    // Three photographs stepping down, alternating between two columns 46 apart.
    for (int i = 0; i < 3; ++i) {
        const int px = 540 + (i % 2) * 46, py = 40 + i * 44;
        panel(image, px, py, 40, 32, Rgba{200, 186, 160, 255}, Rgba{240, 234, 220, 255}, 3);
        disc(image, px + 14, py + 16, 5, Rgba{150, 130, 110, 255});
        disc(image, px + 26, py + 16, 5, Rgba{150, 130, 110, 255});
    }
    // The floor is drawn after the stair and shelf, covering anything of theirs below row 400.
    fill(image, 0, 400, kW, 80, Rgba{96, 64, 44, 255});
    fill(image, 0, 400, kW, 3, Rgba{60, 40, 28, 255});
    lantern(image, 300, 90, 16, kAmber);
    return image;
}

// The story's night beach has its shore at this line; the music room lays its
// own lower (see demo_quiet_night_beach).
constexpr int kNightBeachShore = 380;

// Where the story's moon stands, over the sea right of the lighthouse.
constexpr int kStoryMoonX = 470;

// The night beach with its moon (and the moon's path on the sea) at column
// moon_x, and the lighthouse's beam when lit.
RgbaImage night_beach(int shore, int moon_x = kStoryMoonX, bool lit = true) {
    // Rows below shore are sand, so a lower shore gives more sea; the moon's disc and its faint
    // halo of radius 60 stand at row 90, column moon_x.
    RgbaImage image = blank(kW, kH, kInk);
    sky(image, 260, Rgba{8, 12, 36, 255}, Rgba{40, 52, 100, 255});
    // Stars only in the top 240 of the 260 sky rows.
    stars(image, 240, 260, 3);
    disc(image, moon_x, 90, 34, Rgba{250, 245, 220, 255});
    disc(image, moon_x, 90, 60, Rgba{250, 245, 220, 40});
    sea(image, 260, shore, Rgba{20, 36, 80, 255}, Rgba{30, 60, 110, 255}, kFoam, 5);
    moon_path(image, moon_x, 262, shore);
    vertical_gradient(image, 0, shore, kW, kH - shore, Rgba{90, 84, 100, 255}, Rgba{60, 56, 72, 255});
    // A foam dot every 4 pixels along a sine wave 3 pixels high, blended on the sand's edge.
    for (int x = 0; x < kW; x += 4) blend(image, x, shore + static_cast<int>(3 * std::sin(x / 30.0)), with_alpha(kFoam, 160));
    lighthouse(image, 90, 270, 140, Rgba{160, 160, 180, 255}, Rgba{110, 60, 70, 255}, lit);
    return image;
}

// The festival night on it: the lanterns set in a row at the water's edge, not
// lit yet, and the people of the town.
RgbaImage night_beach_festival() {
    // Built on the story's shore at 380, then adds the lanterns and the crowd.
    RgbaImage image = night_beach(kNightBeachShore);
    // Fourteen unlit lanterns 46 pixels apart, their bases stepping 396, 400, 404 down the row.
    for (int i = 0; i < 14; ++i) {
        const int x = 20 + i * 46, y = 396 + (i % 3) * 4;
        fill(image, x, y - 12, 14, 12, Rgba{220, 214, 190, 255});
        fill(image, x - 2, y, 18, 3, Rgba{90, 70, 50, 255});
    }
    Dice crowd{27};
    // Twenty-two figures with bases between rows 440 and 475; every third one has a lighter coat.
    for (int i = 0; i < 22; ++i) {
        const int x = crowd.next(kW), h = 26 + crowd.next(14), base = 440 + crowd.next(36);
        ellipse(image, x, base - h, 6, 7, Rgba{30, 28, 44, 255});
        triangle(image, x - 10, base, x + 10, base, x, base - h + 4, i % 3 == 0 ? Rgba{70, 50, 90, 255} : Rgba{36, 34, 56, 255});
    }
    return image;
}

// A green sky behind nine tall trees, the ground and path, a red gate, a lantern and a rack of
// votive plaques.
RgbaImage shrine() {
    RgbaImage image = blank(kW, kH, kInk);
    sky(image, 330, Rgba{150, 200, 170, 255}, Rgba{210, 230, 200, 255});
    for (int i = 0; i < 9; ++i) tree(image, 20 + i * 80, 330 - (i % 2) * 20, 260 + (i % 3) * 30, Rgba{50, 110, 70, 255});
    vertical_gradient(image, 0, 320, kW, 160, Rgba{150, 140, 110, 255}, Rgba{110, 100, 80, 255});
    // The path's apex at row 320 meets the ground's top edge, so it reads as running away from the
    // viewer.
    triangle(image, 260, 480, 380, 480, 320, 320, Rgba{180, 175, 160, 255});
    const Rgba red{200, 50, 40, 255};
    // Two posts, a dark top beam, a red beam under it and a lower crossbar make the gate.
    fill(image, 236, 170, 14, 180, red);
    fill(image, 390, 170, 14, 180, red);
    fill(image, 200, 150, 240, 16, Rgba{40, 30, 30, 255});
    fill(image, 210, 166, 220, 12, red);
    fill(image, 220, 200, 200, 10, red);
    lantern(image, 160, 300, 12, Rgba{250, 220, 160, 255});
    // The rack of votive plaques, old ones faded pale.
    fill(image, 440, 236, 8, 100, Rgba{90, 60, 40, 255});
    fill(image, 596, 236, 8, 100, Rgba{90, 60, 40, 255});
    fill(image, 432, 232, 180, 8, Rgba{70, 46, 32, 255});
    for (int row = 0; row < 2; ++row) fill(image, 440, 252 + row * 36, 164, 3, Rgba{90, 60, 40, 255});
    // Two rows of six plaques 25 pixels apart; where (row + i) is a multiple of 4, that is row 0
    // at i 0 and 4 and row 1 at i 3, a plaque is the pale faded wood.
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 6; ++i) {
            const int x = 452 + i * 25, y = 256 + row * 36;
            const Rgba wood = (row + i) % 4 == 0 ? Rgba{210, 196, 170, 255} : Rgba{196, 156, 100, 255};
            fill(image, x, y + 5, 20, 20, wood);
            triangle(image, x, y + 5, x + 20, y + 5, x + 10, y - 2, wood);
            fill_blend(image, x + 5, y + 12, 10, 1, Rgba{90, 60, 40, 200});
        }
    return image;
}

RgbaImage shop() {
    RgbaImage image = blank(kW, kH, kInk);
    vertical_gradient(image, 0, 0, kW, kH, Rgba{90, 70, 60, 255}, Rgba{50, 38, 34, 255});
    // Four shelves 90 pixels apart, seeds 100 to 103, so each row gets its own item pattern.
    for (int row = 0; row < 4; ++row) shelf(image, 20, 90 + row * 90, 600, 100 + static_cast<u32>(row));
    fill(image, 0, 400, kW, 80, Rgba{70, 50, 40, 255});
    fill(image, 120, 370, 400, 40, Rgba{120, 80, 50, 255});
    lantern(image, 320, 40, 18, Rgba{250, 200, 120, 255});
    // A faint warm wash over the whole frame, drawn last so it tints everything under it.
    fill_blend(image, 0, 0, kW, kH, Rgba{250, 180, 90, 20});
    return image;
}

RgbaImage lighthouse_outside() {
    RgbaImage image = blank(kW, kH, kInk);
    // A dusk sky; the sun disc at row 290 is half covered by the sea drawn from row 300.
    sky(image, 300, Rgba{60, 60, 120, 255}, Rgba{250, 150, 110, 255});
    disc(image, 200, 290, 40, Rgba{255, 200, 120, 255});
    sea(image, 300, 400, Rgba{120, 80, 110, 255}, Rgba{60, 60, 100, 255}, Rgba{255, 190, 140, 255}, 9);
    vertical_gradient(image, 0, 400, kW, 80, Rgba{70, 60, 70, 255}, Rgba{40, 36, 50, 255});
    // A dark headland, a triangle and a rectangle, on the right for the lighthouse to stand on.
    triangle(image, 300, 480, 640, 480, 640, 250, Rgba{40, 36, 50, 255});
    fill(image, 300, 420, 340, 60, Rgba{40, 36, 50, 255});
    lighthouse(image, 480, 362, 240, Rgba{230, 220, 220, 255}, Rgba{170, 60, 60, 255}, true);
    vertical_gradient(image, 0, 400, 300, 80, Rgba{70, 60, 70, 255}, Rgba{40, 36, 50, 255});
    return image;
}

// Stone wall lines every 32 rows, a tall arched window holding the storm, and a stair climbing
// past it.
RgbaImage storm() {
    RgbaImage image = blank(kW, kH, kInk);
    vertical_gradient(image, 0, 0, kW, kH, Rgba{92, 86, 84, 255}, Rgba{54, 50, 52, 255});
    for (int y = 0; y < kH; y += 32) fill(image, 0, y, kW, 2, Rgba{70, 64, 64, 255});
    // The tall window on the stair, the storm beyond it.
    fill(image, 300, 40, 220, 330, Rgba{50, 40, 36, 255});
    disc(image, 410, 140, 102, Rgba{50, 40, 36, 255});
    storm_view(image, 316, 60, 188, 296, 13);
    fill(image, 406, 60, 8, 296, Rgba{50, 40, 36, 255});
    fill(image, 316, 200, 188, 8, Rgba{50, 40, 36, 255});
    // The spiral stair climbing past it, with its rail.
    for (int i = 0; i < 10; ++i) fill(image, 20 + i * 26, 460 - i * 44, 150, 12, Rgba{120, 100, 88, 255});
    for (int i = 0; i < 10; ++i) fill(image, 20 + i * 26, 472 - i * 44, 150, 4, Rgba{60, 50, 46, 255});
    line(image, 20, 420, 300, 0, 4, Rgba{40, 32, 30, 255});
    fill(image, 0, 440, kW, 40, Rgba{60, 54, 54, 255});
    return image;
}

// The old lighthouse seen close by on an afternoon: the white walls peeling, the red stripes faded.
RgbaImage lighthouse_day() {
    // The same tower placement and size as lighthouse_outside, unlit, with faded stripes and
    // peeling patches.
    RgbaImage image = blank(kW, kH, kInk);
    sky(image, 300, Rgba{90, 160, 230, 255}, Rgba{210, 232, 250, 255});
    ellipse(image, 150, 90, 80, 20, Rgba{255, 255, 255, 200});
    sea(image, 300, 400, Rgba{40, 120, 180, 255}, Rgba{70, 160, 200, 255}, kWhite, 31);
    triangle(image, 300, 480, 640, 480, 640, 250, Rgba{110, 140, 80, 255});
    fill(image, 300, 400, 340, 80, Rgba{110, 140, 80, 255});
    vertical_gradient(image, 0, 400, 300, 80, Rgba{200, 186, 150, 255}, Rgba{160, 146, 116, 255});
    lighthouse(image, 480, 362, 240, Rgba{232, 228, 218, 255}, Rgba{200, 130, 126, 255}, false);
    peeling_paint(image, 480, 362, 240, 19);
    return image;
}

// A daytime beach: sea, a small lighthouse on the horizon, sand, surf, a fishing hut and a boat.
RgbaImage beach_day() {
    RgbaImage image = blank(kW, kH, kInk);
    sky(image, 230, Rgba{80, 160, 230, 255}, Rgba{200, 230, 250, 255});
    ellipse(image, 400, 70, 90, 20, Rgba{255, 255, 255, 210});
    ellipse(image, 120, 110, 60, 16, Rgba{255, 255, 255, 180});
    sea(image, 230, 340, Rgba{40, 120, 180, 255}, Rgba{80, 170, 200, 255}, kWhite, 29);
    lighthouse(image, 600, 232, 70, kCream, Rgba{200, 60, 60, 255}, false);
    // The sand from row 330 covers the sea's last ten rows, and the surf dots follow a sine wave
    // along that edge.
    vertical_gradient(image, 0, 330, kW, 150, Rgba{236, 220, 180, 255}, Rgba{200, 180, 140, 255});
    for (int x = 0; x < kW; x += 3) blend(image, x, 330 + static_cast<int>(3 * std::sin(x / 24.0)), Rgba{255, 255, 255, 200});
    fishing_hut(image, 380, 400, 200, 130);
    // A boat pulled up on the sand and a float or two lying near it.
    triangle(image, 60, 392, 250, 392, 80, 418, Rgba{70, 100, 150, 255});
    triangle(image, 250, 392, 230, 418, 80, 418, Rgba{70, 100, 150, 255});
    fill(image, 70, 388, 184, 5, Rgba{230, 230, 220, 255});
    disc(image, 300, 440, 9, Rgba{70, 170, 120, 255});
    return image;
}

// A room of glass: the storm fills the top 380 rows, then iron bars every 128 pixels, a cross bar
// and a top band, the floor, and the lens in the middle.
RgbaImage lamp_room() {
    RgbaImage image = blank(kW, kH, kInk);
    // Glass all round: panes of the storm between iron bars.
    storm_view(image, 0, 0, kW, 380, 37);
    for (int x = 0; x < kW; x += 128) fill(image, x, 0, 10, 380, Rgba{40, 40, 46, 255});
    fill(image, 0, 150, kW, 6, Rgba{40, 40, 46, 255});
    fill(image, 0, 0, kW, 20, Rgba{40, 40, 46, 255});
    vertical_gradient(image, 0, 370, kW, 110, Rgba{90, 84, 80, 255}, Rgba{60, 56, 54, 255});
    fill(image, 0, 370, kW, 8, Rgba{50, 46, 44, 255});
    great_lens(image, 320, 220, 110);
    return image;
}

// The cape where the lighthouse stood: a grass hill, the new small light at its end.
RgbaImage cape(bool autumn) {
    // autumn picks the sky, the sun's colour, the grass colours and the tuft seed; everything else
    // is shared with the summer hill of event_year_later.
    RgbaImage image = blank(kW, kH, kInk);
    if (autumn) sky(image, 290, Rgba{120, 150, 200, 255}, Rgba{240, 210, 170, 255});
    else sky(image, 290, Rgba{120, 180, 240, 255}, Rgba{240, 230, 210, 255});
    disc(image, 120, 230, 50, autumn ? Rgba{255, 220, 170, 255} : Rgba{255, 240, 200, 255});
    sea(image, 290, 400, Rgba{80, 150, 200, 255}, Rgba{110, 180, 210, 255}, kWhite, 23);
    const Rgba grass_top = autumn ? Rgba{190, 160, 90, 255} : Rgba{120, 160, 90, 255};
    const Rgba grass_bottom = autumn ? Rgba{150, 110, 60, 255} : Rgba{80, 120, 60, 255};
    vertical_gradient(image, 0, 390, kW, 90, grass_top, grass_bottom);
    // The hill is an ellipse centred at 470, 200 wide and 40 high, rising above the grass line at
    // 390.
    ellipse(image, 470, 400, 200, 40, grass_top);  // the hill where the tower stood
    Dice dice{autumn ? 53u : 51u};
    for (int i = 0; i < 160; ++i) {
        const int x = dice.next(kW), y = 372 + dice.next(108);
        // Tufts above row 400 are kept only within 190 pixels of the hill's middle, so none stand
        // on the sea; a tuft at (200, 380) lies 270 away and is skipped.
        if (y < 400 && std::abs(x - 470) > 190) continue;
        line(image, x, y, x + dice.next(5) - 2, y - 4 - dice.next(6), 1, with_alpha(grass_bottom, 200));
    }
    // The small light stands on the hill, unlit.
    small_light(image, 500, 372, 70, false);
    return image;
}

// A no-argument wrapper, since the scene table's makers take no arguments.
RgbaImage cape_autumn() { return cape(true); }

RgbaImage event_music_box() {
    RgbaImage image = blank(kW, kH, kInk);
    vertical_gradient(image, 0, 0, kW, kH, Rgba{60, 40, 40, 255}, Rgba{30, 20, 24, 255});
    // A broad faint glow behind the box, then the floor from row 340.
    disc(image, 320, 220, 230, Rgba{250, 200, 120, 40});
    vertical_gradient(image, 0, 340, kW, 140, Rgba{130, 86, 56, 255}, Rgba{90, 58, 38, 255});
    music_box(image, 320, 380, 300, true);
    // Five notes alternating between two heights, drawn through the program's font; if the font or
    // Shift-JIS lacks the character, nothing is drawn.
    for (int i = 0; i < 5; ++i) text(image, 180 + i * 70, 100 + (i % 2) * 30, 28, "♪", with_alpha(kGold, 200));
    return image;
}

RgbaImage event_festival() {
    RgbaImage image = blank(kW, kH, kInk);
    // The sky gradient spans the whole height; the stalls, ground and people cover its lower part.
    sky(image, kH, Rgba{20, 20, 50, 255}, Rgba{90, 50, 80, 255});
    stars(image, 200, 120, 21);
    // Twelve lanterns 54 pixels apart along a sine curve, each with its string 10 rows above,
    // colours alternating.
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
    // Seven figures with bases at the bottom edge, heights cycling 120, 140, 160, coats
    // alternating.
    for (int i = 0; i < 7; ++i) {
        int x = 60 + i * 85, h = 120 + (i % 3) * 20;
        ellipse(image, x, 480 - h, 16, 18, Rgba{30, 24, 30, 255});
        triangle(image, x - 30, 480, x + 30, 480, x, 480 - h + 10, i % 2 == 0 ? Rgba{60, 60, 110, 255} : Rgba{110, 50, 70, 255});
    }
    return image;
}

RgbaImage event_lanterns() {
    RgbaImage image = blank(kW, kH, kInk);
    // The sea runs from the horizon to the bottom edge, with nothing in front of it.
    sky(image, 220, Rgba{6, 10, 30, 255}, Rgba{30, 40, 80, 255});
    stars(image, 210, 300, 33);
    sea(image, 220, kH, Rgba{14, 24, 60, 255}, Rgba{20, 40, 80, 255}, kFoam, 17);
    Dice dice{41};
    // Lanterns grow with depth for perspective: size is 3 + (y - 220) / 28, so y 430 gives 10, and
    // y runs 230 to 469, giving sizes 3 to 12.
    for (int i = 0; i < 26; ++i) {
        int y = 230 + dice.next(240);
        int size = 3 + (y - 220) / 28;
        int x = dice.next(kW);
        lantern(image, x, y, size, i % 3 == 0 ? Rgba{250, 150, 80, 255} : Rgba{250, 210, 130, 255});
        // A faint square of glow under each lantern, its light on the water.
        fill_blend(image, x - size, y + size * 2, size * 2, size * 2, Rgba{250, 200, 120, 50});
    }
    return image;
}

RgbaImage event_year_later() {
    // The summer cape, with two figures in front of the hill.
    RgbaImage image = cape(false);
    // Two small figures on the hill.
    for (int i = 0; i < 2; ++i) {
        int x = 250 + i * 34;
        disc(image, x, 392, 8, Rgba{40, 30, 30, 255});
        triangle(image, x - 12, 440, x + 12, 440, x, 398, i == 0 ? Rgba{230, 240, 250, 255} : Rgba{60, 100, 170, 255});
    }
    return image;
}

// Pairs a picture number with the function that draws it; demo_scene_image and demo_scene_pictures
// both look pictures up through kScenes.
struct SceneMaker {
    int number;
    RgbaImage (*make)();
};
// The night beach's number gets the festival version, not the plain night_beach; with a number
// listed twice, demo_scene_image would return the first.
constexpr SceneMaker kScenes[] = {
    {kBgTown, town},           {kBgLighthouseIn, lighthouse_inside}, {kBgNightBeach, night_beach_festival},
    {kBgShrine, shrine},       {kBgShop, shop},                      {kBgLighthouseOut, lighthouse_outside},
    {kBgStorm, storm},         {kBgBeachDay, beach_day},             {kBgLampRoom, lamp_room},
    {kBgCapeAutumn, cape_autumn}, {kBgLighthouseDay, lighthouse_day}, {kEventMusicBox, event_music_box},
    {kEventFestival, event_festival},
    {kEventLanterns, event_lanterns}, {kEventYearLater, event_year_later},
};

// A mask overlay: every palette entry has colour c, the reveal order is level(x, y) 1-255.
template <typename Level>
std::vector<u8> mask_overlay(Rgba c, Level level) {
    // The canvas is 768 x 512 with alpha 0; only the top-left 640 x 480 gets levels, so the margin
    // stays at 0.
    RgbaImage image = blank(768, 512, with_alpha(c, 0));
    // The level goes into the pixel's alpha, clamped to 1 to 255, so no pixel inside the 640 x 480
    // area has level 0.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) put(image, x, y, with_alpha(c, static_cast<u8>(std::clamp(level(x, y), 1, 255))));
    return encode_tx_grid(image, 1, 3, 2);
}

}  // namespace

// The music room's wheel of titles fills the right of the picture from line 62
// down: its moon stands left of the titles, between the lighthouse and the
// wheel, and the lighthouse is dark, so no pale moon, moon path or beam lies
// under a title.
constexpr int kQuietMoonX = 196;

// The music room's version: its own shore, the moon at kQuietMoonX and the lighthouse unlit, so it
// has no beam.
RgbaImage demo_quiet_night_beach(int shore) { return night_beach(shore, kQuietMoonX, false); }

// A linear search of kScenes; a number not in the table gives a plain kInk picture.
RgbaImage demo_scene_image(int number) {
    for (const SceneMaker& scene : kScenes)
        if (scene.number == number) return scene.make();
    return blank(kW, kH, kInk);
}

// Each overlay is a mask_overlay of one colour, differing only in how the level falls across the
// picture.
std::vector<u8> demo_overlay(int number) {
    if (number == kOverlayMemory)
        return mask_overlay(Rgba{250, 248, 240, 255}, [](int x, int y) {
            // Distance from the middle, with the vertical stretched by 1.3, over 400; the level is
            // 255 at the middle and falls to 1 at distance 1, so (0, 240) gets 255 - 254 * 0.8 =
            // 51.
            double d = std::hypot(x - 320.0, (y - 240.0) * 1.3) / 400.0;
            return static_cast<int>(255 - 254 * std::min(1.0, d));
        });
    if (number == kOverlayDusk)
        return mask_overlay(Rgba{16, 24, 60, 255}, [](int x, int y) {
            // The level falls with y and ripples with x: at (0, 0) it is 243, and at the last row
            // it falls to about 14, give or take 12, before the clamp keeps it at least 1.
            return 255 - (y * 230 / 480 + static_cast<int>(12 * std::sin(x / 36.0)) + 12);
        });
    // Any other number, kSceneCover among them, gets a flat black mask at level 255.
    return mask_overlay(Rgba{0, 0, 0, 255}, [](int, int) { return 255; });
}

// Each job captures its table entry or number by value, so it can run after this loop ends and in
// any order; each job draws its own picture and seeds its own Dice.
void demo_scene_pictures(std::vector<PictureJob>& jobs) {
    for (const SceneMaker& scene : kScenes)
        jobs.push_back([scene] { return PackEntry{1, scene.number, encode_tx(scene.make(), 4), true}; });
    for (int number : {kOverlayMemory, kOverlayDusk, kSceneCover})
        jobs.push_back([number] { return PackEntry{1, number, demo_overlay(number), true}; });
}

}  // namespace vt_tools
