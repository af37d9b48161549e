// The system sheets, piece by piece on the places the game cuts them from.
#include "vt_demo_sheets.h"

#include "vt_demo_palette.h"

namespace vt_tools {

namespace {

constexpr Rgba kFrameFill{26, 40, 78, 210};
constexpr Rgba kFrameLine{120, 170, 200, 255};

// --- interface sheet 30001 ---

// The 3 x 3 window frame at (0, 0): a dark band on the outer 4-5 px of the frame
// with a gold rim in it, a thin sea line just inside. The window's body is the
// black box laid over the frame at the player's opacity: the frame is built
// without its centre tiles, so the edge tiles stay clear inside the band, or
// the middle of the window would show lighter than its edges. Edges are
// uniform along their length, so they tile and survive being cut to 8 columns
// or 14 rows.
void window_frame(RgbaImage& image) {
    // The frame's outer rows and columns that the box leaves uncovered.
    constexpr int kBandY = 4, kBandX = 5;
    for (int ty = 0; ty < 3; ++ty)
        for (int tx = 0; tx < 3; ++tx) {
            const int x0 = tx * 40, y0 = ty * 40;
            if (ty == 0) {
                fill(image, x0, y0, 40, kBandY, kFrameFill);
                fill(image, x0, y0 + 1, 40, 2, kGold);
                fill(image, x0, y0 + 5, 40, 1, kFrameLine);
            }
            if (ty == 2) {
                fill(image, x0, y0 + 40 - kBandY, 40, kBandY, kFrameFill);
                fill(image, x0, y0 + 37, 40, 2, kGold);
                fill(image, x0, y0 + 34, 40, 1, kFrameLine);
            }
            if (tx == 0) {
                fill(image, x0, y0, kBandX, 40, kFrameFill);
                fill(image, x0 + 1, y0, 2, 40, kGold);
                fill(image, x0 + 5, y0, 1, 40, kFrameLine);
            }
            if (tx == 2) {
                fill(image, x0 + 40 - kBandX, y0, kBandX, 40, kFrameFill);
                fill(image, x0 + 37, y0, 2, 40, kGold);
                fill(image, x0 + 34, y0, 1, 40, kFrameLine);
            }
        }
    // Corners: clear outside the rim, a small lantern dot on it.
    const int corners[4][2] = {{0, 0}, {80, 0}, {0, 80}, {80, 80}};
    for (const auto& c : corners) {
        const int x = c[0] == 0 ? 0 : 119, y = c[1] == 0 ? 0 : 119;
        put(image, x, y, kClear);
        disc(image, c[0] == 0 ? 2 : 117, c[1] == 0 ? 2 : 117, 3, kAmber);
    }
}

// Name box strip: left cap, middle, right cap, 40 px high; only its 2 px rim shows clear.
void name_box(RgbaImage& image) {
    for (int i = 0; i < 3; ++i) {
        const int x = 262 + 40 * i;
        fill(image, x, 0, 40, 40, with_alpha(kSea, 230));
        fill(image, x, 0, 40, 2, kGold);
        fill(image, x, 38, 40, 2, kGold);
    }
    fill(image, 262, 0, 2, 40, kGold);
    fill(image, 380, 0, 2, 40, kGold);
    disc(image, 266, 20, 2, kAmber);
}

void wait_icons(RgbaImage& image) {
    // Window wait icon: a lantern-gold arrow that bobs by 4 px between the cells.
    for (int cell = 0; cell < 2; ++cell) {
        const int x = 262 + 30 * cell, y = 40 + 4 * cell;
        triangle(image, x + 6, y + 16, x + 24, y + 16, x + 15, y + 30, kGold);
        fill(image, x + 7, y + 34, 16, 2, with_alpha(kGold, 160));
    }
    // Full-screen wait icons 1-6 and 8-16 (7 would reach into the button row):
    // a diamond in a colour of its own, smaller in cell 1.
    const Rgba colours[] = {kGold, kFoam, kAmber, kCream, Rgba{250, 150, 170, 255}, Rgba{160, 230, 140, 255}};
    for (int k = 1; k <= 16; ++k) {
        if (k == 7) continue;
        const int y = 106 + 24 * (k - 1);
        const Rgba c = colours[(k - 1) % 6];
        for (int cell = 0; cell < 2; ++cell) {
            const int cx = 322 + 24 * cell + 12, cy = y + 12, r = cell == 0 ? 8 : 5;
            triangle(image, cx - r, cy, cx + r, cy, cx, cy - r, c);
            triangle(image, cx - r, cy, cx + r, cy, cx, cy + r, c);
        }
    }
}

// The marks stand beside the name box and its 24-pixel name: their words are as
// large as the mark's inside (48 x 30) takes.
void mode_marks(RgbaImage& image) {
    constexpr int kWordSize = 24;
    panel(image, 262, 88, 52, 34, with_alpha(kNavy, 235), kGold, 2);
    text_centred(image, 262, 88, 52, 34, kWordSize, "SKIP", kGold);
    panel(image, 262, 122, 52, 34, with_alpha(kNavy, 235), kFoam, 2);
    text_centred(image, 262, 122, 52, 34, kWordSize, "AUTO", kFoam);
}

void choice_arrows(RgbaImage& image) {
    triangle(image, 346, 87, 362, 87, 354, 77, kGold);
    triangle(image, 346, 93, 362, 93, 354, 103, kGold);
}

void backlog_buttons(RgbaImage& image) {
    for (int lit = 0; lit < 2; ++lit) {
        const Rgba inside = lit != 0 ? with_alpha(kSea, 240) : with_alpha(kNavy, 220);
        const Rgba mark = lit != 0 ? kCream : kGold;
        const int up = 480 + 22 * lit, down = 546 + 22 * lit;
        panel(image, up, 0, 22, 220, inside, mark);
        triangle(image, up + 4, 24, up + 18, 24, up + 11, 10, mark);
        panel(image, down, 0, 22, 220, inside, mark);
        triangle(image, down + 4, 196, down + 18, 196, down + 11, 210, mark);
    }
}

void quick_save_notice(RgbaImage& image) {
    panel(image, 0, 206, 272, 48, with_alpha(kNavy, 230), kGold, 2);
    disc(image, 24, 230, 7, kAmber);
    text(image, 44, 218, 22, "クイックセーブしました", kCream);
}

// Labels on a transparent ground, so that the highlight and the mode mark under them show.
void window_buttons(RgbaImage& image) {
    const char* labels[5] = {"スキップ", "オート", "Ｑセーブ", "Ｑロード", "メニュー"};
    for (int i = 0; i < 5; ++i) {
        text_centred(image, 96 * i + 1, 255, 96, 16, 14, labels[i], Rgba{0, 0, 0, 160});
        text_centred(image, 96 * i, 254, 96, 16, 14, labels[i], kCream);
    }
}

// --- system-menu sheet 30003 ---

// State s: 0 plain, 1 lit, 2 selected.
void option_button(RgbaImage& image, int x, int y, int w, int h, int s, const char* label, int size = 12) {
    const Rgba inside[3] = {with_alpha(kNavy, 220), with_alpha(kSea, 240), with_alpha(kGold, 255)};
    const Rgba rim[3] = {with_alpha(kMist, 160), kCream, kCream};
    const Rgba ink[3] = {kMist, kWhite, kInk};
    panel(image, x, y, w, h, inside[s], rim[s]);
    if (label != nullptr) text_centred(image, x, y, w, h, size, label, ink[s]);
}

// Bars of rising height: steps 1-3 of the three-step buttons, 1-5 of the volume.
void bars(RgbaImage& image, int x, int y, int w, int h, int count, Rgba c) {
    const int bar = 3, gap = 2, total = count * bar + (count - 1) * gap;
    for (int i = 0; i < count; ++i) {
        const int bh = 3 + (h - 6) * (i + 1) / count;
        fill(image, x + (w - total) / 2 + i * (bar + gap), y + h - 2 - bh, bar, bh, c);
    }
}

void menu_commands(RgbaImage& image) {
    const char* labels[8] = {"クイックロード", "セーブ", "ロード", "前の選択肢へ", "バックログ", "ゲームに戻る", "タイトルへ", "終了"};
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 8; ++i) {
            const int x = 184 * s, y = 40 * i;
            panel(image, x, y, 184, 40, s != 0 ? with_alpha(kSea, 245) : with_alpha(kNavy, 235), s != 0 ? kGold : with_alpha(kMist, 120));
            if (s != 0) disc(image, x + 16, y + 20, 4, kAmber);
            text_centred(image, x + 8, y, 176, 40, 18, labels[i], s != 0 ? kWhite : kCream);
        }
}

void menu_frame(RgbaImage& image) {
    vertical_gradient(image, 552, 0, 8, 480, kGold, with_alpha(kAmber, 255));
    fill(image, 555, 0, 2, 480, kCream);
    panel(image, 368, 0, 184, 96, with_alpha(kInk, 240), kGold, 2);
    text_centred(image, 368, 14, 184, 40, 26, "システム", kGold);
    text_centred(image, 368, 56, 184, 24, 16, "SYSTEM MENU", kMist);
}

void menu_headings_and_labels(RgbaImage& image) {
    struct Piece {
        int x, y, w, h;
        const char* label;
    };
    const Piece headings[] = {{0, 320, 144, 24, "画面モード"}, {144, 320, 168, 24, "テキストの設定"}, {312, 320, 120, 24, "サウンド"}};
    for (const Piece& p : headings) {
        fill(image, p.x, p.y + p.h - 2, p.w, 2, kGold);
        text_centred(image, p.x, p.y, p.w, p.h - 2, 16, p.label, kGold);
    }
    // The menu shows each label piece at a place of its own, x 240-255, one under
    // the other: every label starts at screen x 255 (where the right-most piece
    // begins), so that they stand in one column whatever their pieces' widths.
    struct Label {
        int x, y, w, screen_x;
        const char* label;
    };
    constexpr int kColumnX = 255, kLabelSize = 14;
    const Label labels[] = {{0, 376, 96, 248, "文字の速さ"},     {0, 392, 96, 248, "オート待ち"}, {0, 408, 96, 250, "既読の色分け"},
                            {0, 424, 112, 243, "未読で止める"},  {0, 440, 80, 248, "音楽の音量"}, {0, 456, 64, 250, "効果音"},
                            {64, 456, 112, 240, "ボイスの音量"}, {176, 456, 32, 255, "効果"},     {208, 456, 80, 244, "ボイス"}};
    for (const Label& l : labels) text(image, l.x + kColumnX - l.screen_x, l.y + (16 - kLabelSize) / 2, kLabelSize, l.label, kCream);
}

void menu_options(RgbaImage& image) {
    // ON and OFF as tall as the 16-pixel buttons take, beside the 14-pixel labels.
    constexpr int kOnOffSize = 16;
    for (int s = 0; s < 3; ++s) {
        option_button(image, 80 * s, 344, 80, 16, s, "ウィンドウ");
        option_button(image, 112 * s, 360, 112, 16, s, "フルスクリーン");
        const Rgba mark = s == 2 ? kInk : s == 1 ? kWhite : kMist;
        for (int k = 0; k < 3; ++k) {
            option_button(image, 96 + 32 * s, 376 + 16 * k, 32, 16, s, nullptr);
            bars(image, 96 + 32 * s, 376 + 16 * k, 32, 16, k + 1, mark);
        }
        option_button(image, 192 + 64 * s, 376, 64, 16, s, "する");
        option_button(image, 192 + 80 * s, 392, 80, 16, s, "しない");
        option_button(image, 192 + 64 * s, 408, 64, 16, s, "止める");
        option_button(image, 112 + 32 * s, 424, 32, 16, s, "OFF", kOnOffSize);
        for (int k = 0; k < 5; ++k) {
            option_button(image, 80 + 48 * k + 16 * s, 440, 16, 16, s, nullptr);
            fill(image, 80 + 48 * k + 16 * s + 3, 452 - 2 * k, 10, 2 + 2 * k, mark);
        }
        option_button(image, 208 + 32 * s, 424, 32, 16, s, "ON", kOnOffSize);
        option_button(image, 304 + 32 * s, 424, 32, 16, s, "OFF", kOnOffSize);
    }
}

}  // namespace

RgbaImage demo_interface_sheet_image() {
    RgbaImage image = blank(768, 512);
    window_frame(image);
    name_box(image);
    wait_icons(image);
    mode_marks(image);
    choice_arrows(image);
    backlog_buttons(image);
    quick_save_notice(image);
    window_buttons(image);
    return image;
}

RgbaImage demo_save_sheet_image() {
    RgbaImage image = blank(768, 256);
    const char* captions[2] = {"セーブ", "ロード"};
    for (int i = 0; i < 2; ++i) {
        panel(image, 224 * i, 0, 224, 48, with_alpha(kInk, 235), kGold, 2);
        disc(image, 224 * i + 26, 24, 8, i == 0 ? kAmber : kFoam);
        text(image, 224 * i + 46, 10, 28, captions[i], kCream);
    }
    const char* digits[9] = {"１", "２", "３", "４", "５", "６", "７", "８", "９"};
    for (int i = 0; i < 9; ++i) {
        panel(image, 32 * i, 48, 32, 32, with_alpha(kNavy, 230), with_alpha(kMist, 180));
        text_centred(image, 32 * i, 48, 32, 32, 18, digits[i], kMist);
        panel(image, 32 * i, 80, 32, 32, kGold, kCream, 2);
        text_centred(image, 32 * i, 80, 32, 32, 18, digits[i], kInk);
    }
    // Row frames: the label is written by the game from x 100 of the frame.
    for (int lit = 0; lit < 2; ++lit) {
        const int y = lit != 0 ? 112 : 176;
        panel(image, 0, y, 520, 64, lit != 0 ? with_alpha(kSea, 235) : with_alpha(kNavy, 220), lit != 0 ? kGold : with_alpha(kMist, 150), 2);
        panel(image, 10, y + 8, 76, 48, with_alpha(kInk, 255), with_alpha(kFoam, 200));
        ellipse(image, 48, y + 40, 26, 6, with_alpha(kSea, 255));
        disc(image, 62, y + 22, 6, kGold);
    }
    panel(image, 520, 112, 56, 24, kAmber, kCream);
    text_centred(image, 520, 112, 56, 24, 14, "最新", kInk);
    return image;
}

RgbaImage demo_menu_sheet_image() {
    RgbaImage image = blank(768, 512);
    menu_commands(image);
    menu_frame(image);
    menu_headings_and_labels(image);
    menu_options(image);
    return image;
}

}  // namespace vt_tools
