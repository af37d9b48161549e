// The front-end screens, drawn on the layouts the screens cut their pieces from.
#include "vt_demo_screens.h"

#include <cstdio>

#include "vt_demo_palette.h"
#include "vt_demo_scenes.h"

namespace vt_tools {

namespace {

constexpr char kGameTitle[] = "潮騒のオルゴール";

// The gallery's event pictures in table order: entry e shows picture e + 1 for e 0-33.
constexpr int kGalleryEntries = kEventCount;

RgbaImage opening_first() {
    RgbaImage image = blank(640, 480, kInk);
    vertical_gradient(image, 0, 0, 640, 480, Rgba{8, 12, 30, 255}, Rgba{24, 40, 80, 255});
    text_centred(image, 0, 170, 640, 40, 22, "ｖｅｌｔｒａｎｅ　デモゲーム", kMist);
    fill_blend(image, 220, 222, 200, 1, with_alpha(kGold, 200));
    text_centred(image, 0, 236, 640, 40, 16, "この物語はフィクションです。", with_alpha(kMist, 220));
    return image;
}

// The lighthouse at dusk with the game's title; the menu version leaves room for the items.
}  // namespace

RgbaImage demo_title_picture(bool menu) {
    RgbaImage image = demo_scene_image(kBgLighthouseOut);
    fill_blend(image, 0, 0, 640, 480, Rgba{10, 10, 40, menu ? u8{70} : u8{30}});
    text_shadowed(image, 40, 60, 52, kGameTitle, kCream, Rgba{20, 10, 40, 220});
    text_shadowed(image, 46, 124, 18, "しおさいのオルゴール", kGold, Rgba{20, 10, 40, 220});
    if (menu) {
        fill_blend(image, 190, 322, 260, 128, Rgba{10, 16, 40, 120});
        outline(image, 190, 322, 260, 128, with_alpha(kGold, 160));
        text(image, 470, 456, 12, "veltrane demo", with_alpha(kMist, 200));
    }
    return image;
}

namespace {

RgbaImage save_background() {
    RgbaImage image = blank(640, 480);
    vertical_gradient(image, 0, 0, 640, 480, Rgba{16, 30, 64, 255}, Rgba{30, 70, 110, 255});
    for (int y = 90; y < 480; y += 24)
        for (int x = 0; x < 640; x += 4) blend(image, x, y + static_cast<int>(4 * ((x / 40) % 2 == 0 ? 1 : -1) * (x % 40) / 40), with_alpha(kFoam, 40));
    fill_blend(image, 0, 76, 640, 2, with_alpha(kGold, 200));
    return image;
}

RgbaImage gallery_background() {
    RgbaImage image = blank(640, 480);
    vertical_gradient(image, 0, 0, 640, 480, Rgba{40, 24, 30, 255}, Rgba{20, 14, 24, 255});
    text_shadowed(image, 30, 26, 28, "ギャラリー", kCream);
    text(image, 400, 32, 16, "みた数", kMist);
    fill_blend(image, 30, 64, 580, 2, with_alpha(kGold, 200));
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 5; ++i) panel(image, 83 + 95 * i, 100 + 73 * j, 96, 74, Rgba{14, 10, 18, 255}, with_alpha(kGold, 90));
    return image;
}

// The room's wheel of titles reaches down to line 392 (its lowest title, 30 px
// tall, at 362) in a dark grey that the sand would swallow: the shore lies
// below it, so every title stands on the sea.
constexpr int kMusicRoomShore = 404;

RgbaImage music_background() {
    RgbaImage image = demo_quiet_night_beach(kMusicRoomShore);
    fill_blend(image, 0, 0, 640, 480, Rgba{8, 10, 30, 150});
    text_shadowed(image, 26, 24, 28, "音楽室", kCream);
    fill_blend(image, 26, 60, 200, 2, with_alpha(kGold, 200));
    fill_blend(image, 255, 206, 280, 42, Rgba{250, 220, 140, 40});
    return image;
}

}  // namespace

RgbaImage demo_logo_image() {
    RgbaImage image = blank(640, 480, {10, 14, 40, 255});
    for (int y = 0; y < 480; ++y)
        fill(image, 0, y, 640, 1, Rgba{static_cast<u8>(10 + y / 12), 14, static_cast<u8>(40 + y / 8), 255});
    // A gold ring with a moon inside it and a bar under it: the studio's mark.
    const Rgba gold{240, 200, 90, 255};
    disc(image, 320, 220, 110, gold);
    disc(image, 320, 220, 90, {10, 14, 40, 255});
    disc(image, 360, 190, 28, gold);
    fill(image, 170, 370, 300, 8, gold);
    text_centred(image, 0, 392, 640, 40, 30, "ｖｅｌｔｒａｎｅ", gold);
    text_centred(image, 0, 434, 640, 20, 14, "ＤＥＭＯ　ＰＲＯＪＥＣＴ", Rgba{200, 190, 150, 255});
    return image;
}

RgbaImage demo_title_item_sheet() {
    RgbaImage image = blank(460, 210);
    const char* labels[6] = {"はじめから", "つづきから", "おまけ", "ギャラリー", "音楽室", "番外編"};
    for (int i = 0; i < 6; ++i) {
        const int y = 35 * i;
        // Lit at x 0: a gold band with dark text; plain at x 230: cream text on a faint band.
        vertical_gradient(image, 4, y + 3, 222, 29, with_alpha(kGold, 240), with_alpha(kAmber, 240));
        outline(image, 4, y + 3, 222, 29, kCream);
        triangle(image, 14, y + 10, 14, y + 24, 24, y + 17, kInk);
        text_centred(image, 0, y, 230, 35, 22, labels[i], kInk);
        fill_blend(image, 234, y + 3, 222, 29, Rgba{10, 16, 40, 110});
        text_centred(image, 231, y + 1, 230, 35, 22, labels[i], Rgba{0, 0, 0, 180});
        text_centred(image, 230, y, 230, 35, 22, labels[i], kCream);
    }
    return image;
}

RgbaImage demo_gallery_sheet() {
    RgbaImage image = blank(512, 491);
    for (int d = 0; d < 10; ++d) {
        char digit[4] = {static_cast<char>('0' + d), 0};
        text_centred(image, 22 * d + 3, 330, 16, 25, 22, digit, kCream);
    }
    for (int lit = 0; lit < 2; ++lit) {
        const Rgba c = lit != 0 ? kGold : kMist;
        triangle(image, 436 + 30, 40 * lit + 6, 436 + 30, 40 * lit + 34, 436 + 8, 40 * lit + 20, c);
        triangle(image, 474 + 8, 40 * lit + 6, 474 + 8, 40 * lit + 34, 474 + 30, 40 * lit + 20, c);
    }
    for (int p = 0; p < 12; ++p) {
        const int x = p < 9 ? 0 : 82, y = 28 * (p < 9 ? p : p - 9);
        char label[32];
        std::snprintf(label, sizeof label, "%d / 12", p + 1);
        panel(image, x, y, 82, 28, with_alpha(kInk, 230), with_alpha(kGold, 200));
        text_centred(image, x, y, 82, 28, 22, label, kCream);  // "12 / 12" fills the tab
    }
    // Cursor frame: a gold rim, clear inside.
    outline(image, 125, 355, 90, 68, kGold, 3);
    outline(image, 128, 358, 84, 62, with_alpha(kCream, 200));
    // Locked entry.
    panel(image, 125, 423, 90, 68, Rgba{30, 26, 36, 255}, with_alpha(kMist, 120));
    text_centred(image, 125, 423, 90, 68, 32, "？", with_alpha(kMist, 200));
    return image;
}

RgbaImage demo_thumbnail_sheet(int number) {
    RgbaImage image = blank(450, 476);
    const int first = (number - 30025) * 35;
    for (int l = 0; l < 35; ++l) {
        const int e = first + l, x = (l % 5) * 90, y = (l / 5) * 68;
        if (number == 30031 && l >= 22) break;  // the last sheet holds 22
        if (e < kGalleryEntries) {
            draw_image(image, scaled(demo_scene_image(e + 1), 90, 68), x, y);
            outline(image, x, y, 90, 68, with_alpha(kCream, 160));
        } else {
            // Entries the demo has no picture for: a plain card with the entry number.
            panel(image, x, y, 90, 68, Rgba{24, 20, 30, 255}, with_alpha(kMist, 60));
            char label[16];
            std::snprintf(label, sizeof label, "%d", e + 1);
            text_centred(image, x, y, 90, 68, 14, label, with_alpha(kMist, 90));
        }
    }
    return image;
}

const char* demo_track_title(int track) {
    static const char* const kTitles[17] = {
        "灯台守の歌",   "澪のテーマ",   "波打ち際",   "潮騒の町",   "颯太のテーマ", "古道具屋",
        "鎮守の森",     "遠い夏祭り",   "嵐の前",     "潮騒のオルゴール", "夕凪",   "灯籠流し",
        "夜の浜辺",     "ないしょ話",   "星の見える丘", "一年後",   "エンドロール",
    };
    return track >= 0 && track < 17 ? kTitles[track] : "";
}

RgbaImage demo_music_strip() {
    RgbaImage image = blank(768, 512);
    for (int k = 0; k < 17; ++k) {
        const int x = 260 * (k / 14), y = 30 * (k % 14);
        char number[16];
        std::snprintf(number, sizeof number, "%02d", k + 1);
        // The number as large as the title beside it, on the same line.
        text(image, x + 8, y + 3, 24, number, kGold);
        text(image, x + 40, y + 3, 24, demo_track_title(k), kWhite);
        fill(image, x + 40, y + 28, 200, 1, with_alpha(kWhite, 120));
    }
    const char* buttons[3] = {"再生", "停止", "もどる"};
    for (int b = 0; b < 3; ++b)
        for (int lit = 0; lit < 2; ++lit) {
            const int y = 80 * b + 40 * lit;
            panel(image, 520, y, 120, 40, lit != 0 ? with_alpha(kGold, 240) : with_alpha(kNavy, 220), lit != 0 ? kCream : kGold, 2);
            text_centred(image, 520, y, 120, 40, 20, buttons[b], lit != 0 ? kInk : kCream);
        }
    return image;
}

void demo_screen_pictures(std::vector<PictureJob>& jobs) {
    auto tx = [&jobs](int number, RgbaImage (*make)()) {
        jobs.push_back([number, make] { return PackEntry{1, number, encode_tx(make(), 4), true}; });
    };
    tx(30010, demo_logo_image);
    tx(30005, opening_first);
    tx(30006, [] { return demo_title_picture(false); });
    tx(30007, [] { return demo_title_picture(true); });
    tx(30008, demo_title_item_sheet);
    tx(30011, save_background);
    tx(30023, gallery_background);
    tx(30024, demo_gallery_sheet);
    for (int n = 30025; n <= 30031; ++n)
        jobs.push_back([n] { return PackEntry{1, n, encode_tx(demo_thumbnail_sheet(n), 4), true}; });
    tx(30020, music_background);
    jobs.push_back([] { return PackEntry{1, 30021, encode_tx_grid(demo_music_strip(), 4, 3, 2), true}; });
}

}  // namespace vt_tools
