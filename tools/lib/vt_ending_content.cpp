// The closing content drawn and encoded by code.
#include "vt_ending_content.h"

#include "vt_movie.h"

namespace vt_tools {

namespace {


// Colour i (0-15) of a picture's palette: a hue that turns with the picture.
void palette_colour(int picture, int i, u8* rgba) {
    int hue = (picture * 30 + i * 6) % 360;
    int sector = hue / 60, f = (hue % 60) * 255 / 60;
    int level = 90 + i * 9;
    int q = level * (255 - f) / 255, t = level * f / 255;
    int r[] = {level, q, 0, 0, t, level}, g[] = {t, level, level, q, 0, 0}, b[] = {0, 0, t, level, level, q};
    rgba[0] = static_cast<u8>(r[sector]);
    rgba[1] = static_cast<u8>(g[sector]);
    rgba[2] = static_cast<u8>(b[sector]);
    rgba[3] = 255;
}

}  // namespace

RgbaImage slideshow_image(int index) {
    RgbaImage image;
    image.width = 640;
    image.height = 480;
    image.rgba.resize(static_cast<size_t>(640) * 480 * 4);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // Concentric rings around a centre that moves from picture to picture.
            int cx = 160 + index * 30, cy = 140 + (index % 4) * 50;
            int d = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / 1600;
            palette_colour(index, (d + index) % 16, &image.rgba[(static_cast<size_t>(y) * 640 + x) * 4]);
        }
    return image;
}

bool ending_content(std::vector<PackEntry>& entries, const std::string& content_folder, std::string& error) {
    for (int i = 0; i < kSlideshowPictures; ++i)
        entries.push_back({1, kSlideshowFirstPicture + i, encode_tim2(slideshow_image(i), 5), true});
    MovieOptions movie;
    movie.frames = 100;  // 4 s at 25 fps
    return encode_movie(content_folder + "/MOV00001.MPG", movie, error);
}

}  // namespace vt_tools
