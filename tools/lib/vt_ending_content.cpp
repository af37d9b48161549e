// The closing content drawn and encoded by code: the slideshow recalls the
// story's scenes as memories (the places with the people in them, warm-toned,
// darkened at the corners, a caption below), and the movie is the fireworks.
#include "vt_ending_content.h"

#include <algorithm>
#include <cmath>

#include "vt_demo_characters.h"
#include "vt_demo_draw.h"
#include "vt_demo_scenes.h"
#include "vt_fireworks.h"
#include "vt_movie.h"
#include "vt_parallel.h"

namespace vt_tools {

namespace {

constexpr int kW = 640, kH = 480;

// A character as the story shows it: the picture's body (the animated ones keep
// frames beside it) with its layout's left edge at x.
struct Figure {
    int picture;  // 0: nobody
    int x;
};

struct Memory {
    int scene;
    Figure figures[3];
    bool sepia;  // the memory inside the memory: Toko's festival long ago
    const char* caption;
};

constexpr int kFireworksScene = 0;  // not a scene picture: a still of the movie

constexpr Memory kMemories[kSlideshowPictures] = {
    {kBgTown, {{kCharMioSmile, 128}}, false, "七年ぶりの港町"},
    {kBgLighthouseIn, {{kCharToko, 0}}, false, "灯台守の灯子さん"},
    {kEventMusicBox, {}, false, "鳴らないオルゴール"},
    {kBgBeachDay, {{kCharSota, -116}}, false, "浜辺の漁師小屋"},
    {kBgShrine, {{kCharMio, 128}}, false, "鎮守の森の絵馬"},
    {kBgShop, {}, false, "古道具屋の鍵"},
    {kBgLighthouseOut, {{kCharSota, -116}, {kCharMio, 128}}, false, "夕暮れの灯台"},
    {kEventFestival, {}, true, "五十年前の夏祭り"},
    {kBgLampRoom, {{kCharSota, -116}, {kCharMio, 128}}, false, "灯りの下の鍵"},
    {kBgNightBeach, {{kCharSota, -116}, {kCharToko, 180}, {kCharMioSmile, 128}}, false, "灯籠流しの夜"},
    {kEventLanterns, {}, false, "沖へ流れる灯り"},
    {kFireworksScene, {}, false, "その夏の花火"},
};

int body_width(int picture) { return picture == kCharSota ? 512 : picture == kCharToko ? 640 : 384; }

// The figure at a little over half its size, standing in the lower part of the
// picture, so that the place it stands in shows above it.
void draw_figure(RgbaImage& image, const Figure& figure) {
    const RgbaImage picture = demo_character_picture(figure.picture);
    const int w = std::min(body_width(figure.picture), picture.width);
    RgbaImage body = blank(w, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < w; ++x) put(body, x, y, pixel(picture, x, y));
    constexpr int kScaleNum = 11, kScaleDen = 20;
    const RgbaImage small = scaled(body, w * kScaleNum / kScaleDen, kH * kScaleNum / kScaleDen);
    const int centre = figure.x + w / 2;
    draw_image(image, small, centre - small.width / 2, kH - small.height);
}

void to_sepia(RgbaImage& image) {
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        const double l = 0.30 * image.rgba[i] + 0.59 * image.rgba[i + 1] + 0.11 * image.rgba[i + 2];
        image.rgba[i] = static_cast<u8>(std::min(255.0, l * 1.07));
        image.rgba[i + 1] = static_cast<u8>(l * 0.86);
        image.rgba[i + 2] = static_cast<u8>(l * 0.62);
    }
}

// Warm, with the corners fading into the dark: a picture remembered.
void as_memory(RgbaImage& image) {
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const double d = std::hypot((x - kW / 2.0) / (kW / 2.0), (y - kH / 2.0) / (kH / 2.0));
            const double keep = 1.0 - 0.7 * std::clamp((d - 0.6) / 0.8, 0.0, 1.0);
            u8* p = &image.rgba[(static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4];
            p[0] = static_cast<u8>(std::min(255.0, p[0] * keep * 1.04 + 6));
            p[1] = static_cast<u8>(p[1] * keep * 0.97 + 3);
            p[2] = static_cast<u8>(p[2] * keep * 0.86);
        }
}

void caption(RgbaImage& image, const char* words) {
    for (int y = 410; y < kH; ++y) fill_blend(image, 0, y, kW, 1, Rgba{10, 8, 14, static_cast<u8>((y - 410) * 3)});
    text_centred(image, 0, 430, kW, 40, 24, words, Rgba{250, 238, 210, 255});
}

}  // namespace

RgbaImage slideshow_image(int index) {
    const Memory& memory = kMemories[std::clamp(index, 0, kSlideshowPictures - 1)];
    RgbaImage image = memory.scene == kFireworksScene ? fireworks_picture(70, kW, kH) : demo_scene_image(memory.scene);
    for (const Figure& figure : memory.figures)
        if (figure.picture != 0) draw_figure(image, figure);
    if (memory.sepia) to_sepia(image);
    as_memory(image);
    caption(image, memory.caption);
    return image;
}

bool ending_content(std::vector<PackEntry>& entries, const std::string& content_folder, std::string& error) {
    std::vector<std::function<PackEntry()>> jobs;
    for (int i = 0; i < kSlideshowPictures; ++i)
        jobs.push_back([i] { return PackEntry{1, kSlideshowFirstPicture + i, encode_tim2(slideshow_image(i), 2), true}; });
    for (PackEntry& entry : vt_parallel_map(jobs)) entries.push_back(std::move(entry));
    MovieOptions movie;
    movie.frames = kFireworksFrames;
    movie.paint = [&movie](int n, std::vector<unsigned>& rgb) { paint_fireworks(n, movie.width, movie.height, rgb); };
    return encode_movie(content_folder + "/MOV00001.MPG", movie, error);
}

}  // namespace vt_tools
