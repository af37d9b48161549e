// The characters: simple layered figures (hair, head, face, clothes) with
// transparent ground, so that the colour filters and the crossfades apply.
#include "vt_demo_characters.h"

#include <cstdio>

#include "vt_anim.h"
#include "vt_demo_palette.h"

namespace vt_tools {

namespace {

// Darkens r, g and b to three quarters with integer division and keeps alpha. For example kSkin
// 252,226,206 becomes 189,169,154.
Rgba lerp_shadow(Rgba c) {
    return {static_cast<u8>(c.r * 3 / 4), static_cast<u8>(c.g * 3 / 4), static_cast<u8>(c.b * 3 / 4), c.a};
}

// The hair kind picks both the hairstyle and the collar and trim details in draw_body.
enum class Hair { long_ribbon, short_spiky, bun };

struct Look {
    int cx;            // the figure's centre line in the picture
    Hair hair;
    Rgba hair_colour, skin, clothes, trim, eyes;
    // With cx, this sets the clothes trapezoid: it runs from cx ± shoulders at y 240 to cx ±
    // (shoulders + 40) at y 480.
    int shoulders;     // half width at the shoulders
};

// Shared by the default look and Sota; Toko has a skin colour of her own.
constexpr Rgba kSkin{252, 226, 206, 255};

// Face pieces relative to the head centre (cx, 150).
constexpr int kHeadY = 150, kEyeDx = 24, kEyeY = 152, kMouthY = 192;

// Draws by painting over: each opaque shape covers the ones before it. Long hair goes first so the
// body and head hide its middle, then the neck, clothes, collar, head, ears and front hair. Eyes
// and mouth are left to draw_eyes and draw_mouth, so demo_character_picture can copy the bare
// face.
void draw_body(RgbaImage& image, const Look& k) {
    const int cx = k.cx;
    if (k.hair == Hair::long_ribbon) {
        // The back hair for long_ribbon only: an ellipse and two triangles down to y 340, behind
        // everything drawn after it.
        ellipse(image, cx, 170, 84, 110, k.hair_colour);
        triangle(image, cx - 84, 170, cx + 84, 170, cx - 96, 340, k.hair_colour);
        triangle(image, cx + 84, 170, cx + 96, 340, cx - 96, 340, k.hair_colour);
    }
    // The neck uses darkened skin so it stays apart from the head drawn over it later.
    fill(image, cx - 16, 205, 32, 40, lerp_shadow(k.skin));
    // Clothes: a trapezoid from the shoulders down, with arms at the sides.
    const int s = k.shoulders;
    // Two triangles make the trapezoid. With cx 192 and shoulders 66, the top runs 126..258 at y
    // 240 and the bottom 86..298 at y 480.
    triangle(image, cx - s, 240, cx + s, 240, cx - s - 40, 480, k.clothes);
    triangle(image, cx + s, 240, cx + s + 40, 480, cx - s - 40, 480, k.clothes);
    ellipse(image, cx - s, 250, 26, 22, k.clothes);
    ellipse(image, cx + s, 250, 26, 22, k.clothes);
    // Arms hang beside the trapezoid down to about y 470; the hands are skin discs at y 468, over
    // the arm ends.
    ellipse(image, cx - s - 14, 360, 20, 110, k.clothes);
    ellipse(image, cx + s + 14, 360, 20, 110, k.clothes);
    ellipse(image, cx - s - 16, 468, 14, 14, k.skin);
    ellipse(image, cx + s + 16, 468, 14, 14, k.skin);
    switch (k.hair) {
        case Hair::long_ribbon:  // a sailor collar and a ribbon
            triangle(image, cx - s + 6, 240, cx + s - 6, 240, cx, 310, k.trim);
            triangle(image, cx - 16, 240, cx + 16, 240, cx, 268, kWhite);
            triangle(image, cx, 290, cx - 26, 276, cx - 22, 306, Rgba{220, 60, 80, 255});
            triangle(image, cx, 290, cx + 26, 276, cx + 22, 306, Rgba{220, 60, 80, 255});
            break;
        case Hair::short_spiky:  // a round neck and a stripe
            ellipse(image, cx, 242, 30, 12, k.trim);
            ellipse(image, cx, 242, 22, 7, k.skin);
            fill_blend(image, cx - s - 20, 330, 2 * s + 40, 14, k.trim);
            break;
        case Hair::bun:  // a crossed kimono collar and a sash
            triangle(image, cx - 30, 236, cx + 6, 236, cx + 20, 330, k.trim);
            triangle(image, cx + 30, 236, cx - 6, 236, cx - 20, 330, kCream);
            fill(image, cx - s - 22, 330, 2 * s + 44, 40, Rgba{200, 170, 90, 255});
            fill(image, cx - s - 22, 346, 2 * s + 44, 6, Rgba{150, 60, 60, 255});
            break;
    }
    // The head is drawn after the collar, so it covers the collar's top edge and the neck's upper
    // part.
    ellipse(image, cx, kHeadY, 62, 70, k.skin);
    ellipse(image, cx - 58, 160, 8, 14, k.skin);
    ellipse(image, cx + 58, 160, 8, 14, k.skin);
    // Hair over the head.
    switch (k.hair) {
        case Hair::long_ribbon:
            ellipse(image, cx, 108, 68, 42, k.hair_colour);
            // Seven fringe points. In C++, i % 2 is -1, 0 or 1 here, so the tips sit at y 144 for
            // i = -3 and -1, 138 for even i, and 132 for i = 1 and 3.
            for (int i = -3; i <= 3; ++i) triangle(image, cx + i * 18 - 14, 110, cx + i * 18 + 14, 110, cx + i * 16, 138 - (i % 2) * 6, k.hair_colour);
            ellipse(image, cx + 52, 96, 16, 10, kSea);
            ellipse(image, cx + 70, 90, 12, 9, kSea);
            break;
        case Hair::short_spiky:
            ellipse(image, cx, 104, 66, 40, k.hair_colour);
            for (int i = -4; i <= 4; ++i) triangle(image, cx + i * 15 - 12, 100, cx + i * 15 + 12, 100, cx + i * 17, 70 - (i % 2) * 10, k.hair_colour);
            for (int i = -3; i <= 3; ++i) triangle(image, cx + i * 16 - 12, 112, cx + i * 16 + 12, 112, cx + i * 15, 132, k.hair_colour);
            break;
        case Hair::bun:
            // The bun disc goes above the head, then the top of the hair, side locks, and a
            // hairpin line across the bun.
            disc(image, cx, 60, 32, k.hair_colour);
            ellipse(image, cx, 104, 66, 38, k.hair_colour);
            ellipse(image, cx - 52, 130, 14, 30, k.hair_colour);
            ellipse(image, cx + 52, 130, 14, 30, k.hair_colour);
            line(image, cx - 40, 50, cx + 40, 66, 3, kGold);
            break;
    }
    // Cheeks.
    ellipse(image, cx - 36, 176, 12, 6, Rgba{250, 150, 150, 90});
    // Cheeks have alpha 90, so ellipse blends them over the skin instead of covering it.
    ellipse(image, cx + 36, 176, 12, 6, Rgba{250, 150, 150, 90});
}

// openness: 0 open, 1 half, 2 closed; smile draws the open eye as a happy arc.
void draw_eyes(RgbaImage& image, const Look& k, int dx, int dy, int openness, bool smile) {
    // side -1 is the left eye and +1 the right, each kEyeDx from the centre. dx and dy move the
    // whole eye, which is how the animation frames get drawn away from the body.
    for (int side = -1; side <= 1; side += 2) {
        const int x = k.cx + side * kEyeDx + dx, y = kEyeY + dy;
        line(image, x - 10, y - 14 - (side > 0 ? 0 : 0), x + 10, y - 15, 2, lerp_shadow(k.hair_colour));
        // A closed eye, or an open eye when smiling, becomes a 19-pixel arc. Closed bends down
        // ((81 - i*i) / 20 is 4 at the middle); the smile bends up (-5 at the middle).
        if (openness == 2 || (smile && openness == 0)) {
            for (int i = -9; i <= 9; ++i) {
                const int arc = smile && openness == 0 ? -(81 - i * i) / 14 : (81 - i * i) / 20;
                fill_blend(image, x + i, y + arc, 1, 2, Rgba{50, 30, 30, 255});
            }
            continue;
        }
        const int ry = openness == 0 ? 10 : 4;
        ellipse(image, x, y, 9, ry, kWhite);
        ellipse(image, x, y + (openness == 0 ? 1 : 0), 6, ry, k.eyes);
        if (openness == 0) disc(image, x - 2, y - 3, 2, kWhite);
        // The dark lash line sits just above whatever height was chosen.
        fill_blend(image, x - 10, y - ry - 1, 20, 2, Rgba{50, 30, 30, 255});
    }
}

// openness: 0 closed, 1 half, 2 open.
void draw_mouth(RgbaImage& image, const Look& k, int dx, int dy, int openness, bool smile) {
    // Mouth openness counts the other way from the eyes: 0 is closed, 2 is open.
    const int x = k.cx + dx, y = kMouthY + dy;
    if (openness == 0) {
        // A closed mouth is a 15-pixel line. With smile its middle drops by (49 - 0) / 14 = 3 and
        // its ends stay at y.
        for (int i = -7; i <= 7; ++i) fill_blend(image, x + i, y + (smile ? (49 - i * i) / 14 : 0), 1, 2, Rgba{170, 70, 70, 255});
        return;
    }
    // Half and open mouths differ only in height (3 or 6), with a smaller, lighter ellipse inside.
    ellipse(image, x, y + 2, 7, openness == 1 ? 3 : 6, Rgba{150, 50, 60, 255});
    ellipse(image, x, y + 2 + (openness == 1 ? 1 : 3), 4, openness == 1 ? 1 : 2, Rgba{240, 120, 130, 255});
}

// Sota and Toko have their own looks; any other number, both Mio pictures included, gets the
// long_ribbon look. Each cx is half its picture width: 256 of 512, 320 of 640, 192 of 384.
Look look_of(int number) {
    switch (number) {
        case kCharSota:
            return {256, Hair::short_spiky, Rgba{120, 76, 40, 255}, kSkin, Rgba{60, 110, 190, 255}, kCream, Rgba{90, 60, 30, 255}, 78};
        case kCharToko:
            return {320, Hair::bun, Rgba{190, 190, 200, 255}, Rgba{246, 220, 200, 255}, Rgba{110, 70, 130, 255}, Rgba{230, 210, 230, 255},
                    Rgba{70, 60, 80, 255}, 74};
        default:
            return {192, Hair::long_ribbon, Rgba{40, 34, 56, 255}, kSkin, Rgba{246, 246, 250, 255}, Rgba{40, 60, 120, 255},
                    Rgba{30, 110, 130, 255}, 66};
    }
}

// Animation patches of Mio's pictures: where they sit on the body, where they are kept.
constexpr int kEyePatchX = 192 - 46, kEyePatchY = 134, kEyePatchW = 92, kEyePatchH = 32;
// Both patches are placed around cx 192. The eye patch spans x 146..237 and y 134..165, around
// eyes at y 152; the mouth patch spans x 178..205 and y 184..201.
constexpr int kMouthPatchX = 192 - 14, kMouthPatchY = 184, kMouthPatchW = 28, kMouthPatchH = 18;
// The frame columns start at x 400 and 520, to the right of the 384-wide body. Frame f sits at y =
// patch height × f.
constexpr int kEyeFramesX = 400, kMouthFramesX = 520;

// Copies pixel by pixel with no blending, through pixel and put: reads off the image give kClear
// and writes off the image are dropped. The regions used here do not overlap, so no copied pixel
// is read again.
void copy_region(RgbaImage& image, int sx, int sy, int w, int h, int dx, int dy) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) put(image, dx + x, dy + y, pixel(image, sx + x, sy + y));
}

bool animated(int number) { return number == kCharMio || number == kCharMioSmile; }

}  // namespace

// Animated pictures are 768 wide so the frame columns fit beside the 384-wide body. The others use
// the width of their look.
RgbaImage demo_character_picture(int number) {
    const Look k = look_of(number);
    const bool smile = number == kCharMioSmile;
    const int width = number == kCharSota ? 512 : number == kCharToko ? 640 : 384;
    RgbaImage image = blank(animated(number) ? 768 : width, 480);
    draw_body(image, k);
    if (animated(number)) {
        // Frames beside the body: the face without eyes or mouth, then each state drawn in.
        for (int f = 0; f < 3; ++f) {
            copy_region(image, kEyePatchX, kEyePatchY, kEyePatchW, kEyePatchH, kEyeFramesX, kEyePatchH * f);
            // The offsets move the eye drawing into the frame. For f = 1, dx = 400 - 146 = 254 and
            // dy = 32 - 134 = -102, so the eye row at 152 lands at y 50.
            draw_eyes(image, k, kEyeFramesX - kEyePatchX, kEyePatchH * f - kEyePatchY, f, smile);
            copy_region(image, kMouthPatchX, kMouthPatchY, kMouthPatchW, kMouthPatchH, kMouthFramesX, kMouthPatchH * f);
            draw_mouth(image, k, kMouthFramesX - kMouthPatchX, kMouthPatchH * f - kMouthPatchY, f, smile);
        }
    }
    // The body gets open eyes and a closed mouth: openness 0 for both.
    draw_eyes(image, k, 0, 0, 0, smile);
    draw_mouth(image, k, 0, 0, 0, smile);
    return image;
}

std::vector<u8> demo_character_anim(int number) {
    (void)number;
    AnimFile anim;
    anim.base = {0, 0, 0, 0, 384, 480};
    // Blink: open for a while, half, closed, half. Mouth: closed, half, open, half.
    const int eye_frames[] = {0, 1, 2, 1}, eye_durations[] = {150, 3, 4, 3};
    for (int i = 0; i < 4; ++i)
        anim.tracks[0].push_back({eye_durations[i], {kEyePatchX, kEyePatchY, kEyeFramesX, kEyePatchH * eye_frames[i], kEyePatchW, kEyePatchH}});
    const int mouth_frames[] = {0, 1, 2, 1};
    // The four mouth steps share one duration of 5 and loop closed, half, open, half.
    for (int f : mouth_frames)
        anim.tracks[1].push_back({5, {kMouthPatchX, kMouthPatchY, kMouthFramesX, kMouthPatchH * f, kMouthPatchW, kMouthPatchH}});
    return encode_anim(anim);
}

void demo_character_pictures(std::vector<PictureJob>& jobs, std::vector<LooseFile>& loose) {
    for (int number : {kCharMio, kCharMioSmile, kCharSota, kCharToko}) {
        // Each job captures number by value, so it draws and encodes its own character whenever it
        // is run.
        jobs.push_back([number] { return PackEntry{1, number, encode_tx(demo_character_picture(number), 4), true}; });
        if (!animated(number)) continue;
        char path[64];
        // The ANM file is named by the picture number, so 2001 becomes data/ANM/ANM02001.BIN; only
        // animated characters get one.
        std::snprintf(path, sizeof path, "data/ANM/ANM%05d.BIN", number);
        loose.push_back({path, demo_character_anim(number)});
    }
}

}  // namespace vt_tools
