// The demo's pictures: every entry the game loads by a fixed number exists in
// the size and tile grid the game cuts it from, the scripts name only pictures
// the demo has, the gallery's numbers belong to event pictures only, the
// overlays are masks, the animated character's frames match its base, and the
// music room's titles stand out on every row of its wheel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "gfx/gfx_anims.h"
#include "gfx/gfx_picture_formats.h"
#include "vt_demo_characters.h"
#include "vt_demo_pictures.h"
#include "vt_demo_scenes.h"
#include "vt_demo_sheets.h"

namespace {

struct DemoPictures {
    std::map<int, std::vector<u8>> by_number;
    std::vector<vt_tools::LooseFile> loose;
};

const DemoPictures& demo() {
    static const DemoPictures pictures = [] {
        DemoPictures p;
        std::vector<PackEntry> entries;
        vt_tools::demo_pictures(entries, p.loose);
        for (PackEntry& e : entries) p.by_number[e.number] = std::move(e.data);
        return p;
    }();
    return pictures;
}

TxPicture parse_tx(const std::vector<u8>& data) {
    TxPicture tx{};
    EXPECT_EQ(gfx_parse_tx(data.data(), static_cast<u32>(data.size()), &tx), PictureError::none);
    return tx;
}

// B, G, R, A of a TX pixel of kind 3 or 4 (alpha 255 for kind 3).
std::array<u8, 4> tx_pixel(const TxPicture& tx, int x, int y) {
    const int tile = (y / 256) * tx.cols + x / 256;
    const u8* p = tx.tiles + (static_cast<size_t>(tile) * kTilePixels + static_cast<size_t>(y % 256) * 256 + static_cast<size_t>(x % 256)) * static_cast<size_t>(tx.kind);
    return {p[0], p[1], p[2], tx.kind == 4 ? p[3] : u8{255}};
}

bool in_gallery_table(int picture) {
    return (picture >= 1 && picture <= 244) && picture != 35 && picture != 79 && picture != 217 && !(picture >= 233 && picture <= 241);
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DemoPictures, EveryFixedEntryHasItsGridAndSize) {
    struct Fixed {
        int number, cols, rows;  // 0: any count that holds the size
        int min_w, min_h;
    };
    const Fixed table[] = {
        {30001, 3, 2, 590, 270}, {30002, 3, 0, 576, 240}, {30003, 3, 2, 560, 480}, {30010, 0, 0, 640, 480},
        {30005, 0, 0, 640, 480}, {30006, 0, 0, 640, 480}, {30007, 0, 0, 640, 480}, {30008, 0, 0, 460, 210},
        {30011, 0, 0, 640, 480}, {30023, 0, 0, 640, 480}, {30024, 2, 2, 512, 491}, {30020, 0, 0, 640, 480},
        {30021, 3, 2, 640, 420}, {30025, 2, 2, 450, 476}, {30026, 2, 2, 450, 476}, {30027, 2, 2, 450, 476},
        {30028, 2, 2, 450, 476}, {30029, 2, 2, 450, 476}, {30030, 2, 2, 450, 476}, {30031, 2, 2, 450, 476},
    };
    for (const Fixed& f : table) {
        SCOPED_TRACE(f.number);
        auto found = demo().by_number.find(f.number);
        ASSERT_NE(found, demo().by_number.end());
        TxPicture tx = parse_tx(found->second);
        if (f.cols != 0) {
            EXPECT_EQ(tx.cols, f.cols);
        }
        if (f.rows != 0) {
            EXPECT_EQ(tx.rows, f.rows);
        }
        EXPECT_GE(tx.cols * 256, f.min_w);
        EXPECT_GE(tx.rows * 256, f.min_h);
    }
}

// Full-screen pictures are opaque over the whole screen, so nothing shows through them.
TEST(DemoPictures, ScreenPicturesAndBackgroundsAreOpaque) {
    std::vector<int> numbers = {30010, 30005, 30006, 30007, 30011, 30023, 30020};
    for (int n : {vt_tools::kBgTown, vt_tools::kBgLighthouseIn, vt_tools::kBgNightBeach, vt_tools::kBgShrine, vt_tools::kBgShop,
                  vt_tools::kBgLighthouseOut, vt_tools::kBgStorm, vt_tools::kBgBeachDay, vt_tools::kBgLampRoom,
                  vt_tools::kBgCapeAutumn, vt_tools::kBgLighthouseDay, vt_tools::kEventMusicBox, vt_tools::kEventFestival,
                  vt_tools::kEventLanterns, vt_tools::kEventYearLater})
        numbers.push_back(n);
    for (int number : numbers) {
        SCOPED_TRACE(number);
        TxPicture tx = parse_tx(demo().by_number.at(number));
        EXPECT_EQ(tx.kind, 4);  // TX, so that the colour filters apply
        int clear = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) clear += tx_pixel(tx, x, y)[3] != 255;
        EXPECT_EQ(clear, 0);
    }
}

// Buttons lie over the highlight and the mode mark, the cursor frame over the thumbnail:
// their grounds must be clear.
TEST(DemoPictures, PiecesOverOtherPiecesHaveClearGrounds) {
    TxPicture sheet = parse_tx(demo().by_number.at(30001));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tx_pixel(sheet, 96 * i + 2, 255)[3], 0) << "button " << i;
        EXPECT_EQ(tx_pixel(sheet, 96 * i + 93, 268)[3], 0) << "button " << i;
    }
    TxPicture gallery = parse_tx(demo().by_number.at(30024));
    EXPECT_EQ(tx_pixel(gallery, 125 + 45, 355 + 34)[3], 0);
    EXPECT_EQ(tx_pixel(gallery, 125 + 1, 355 + 1)[3], 255);
}

// Every picture a script shows is one the demo has.
TEST(DemoPictures, ScriptsNameOnlyPicturesTheDemoHas) {
    const std::regex picture_command(R"(^\s*(?:[a-z_]+:\s*)?(bg|bg_noplates|char[123](?:_w384|_w512|_w640|_at|_xy384|_xy512|_xy640)?)\s+(\d+))");
    const std::regex three_slots(R"(^\s*(chars|chars_w384|chars_w512)\s+([-\d, ]+))");
    int named = 0;
    for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(VT_SOURCE_DIR) / "demo" / "scripts")) {
        std::istringstream lines(read_text(file.path()));
        int line_no = 0;
        for (std::string line; std::getline(lines, line);) {
            ++line_no;
            std::smatch m;
            std::vector<int> pictures;
            if (std::regex_search(line, m, picture_command)) pictures.push_back(std::stoi(m[2]));
            if (std::regex_search(line, m, three_slots)) {
                std::istringstream operands(m[2].str());
                std::vector<int> values;
                for (std::string v; std::getline(operands, v, ',');)
                    if (v.find_first_of("0123456789") != std::string::npos) values.push_back(std::stoi(v));
                const bool ignored_between = m[1] != "chars";
                for (size_t i = 0; i < values.size() && i < (ignored_between ? 6u : 3u); i += ignored_between ? 2 : 1)
                    if (values[i] > 0) pictures.push_back(values[i]);
            }
            for (int p : pictures) {
                ++named;
                EXPECT_EQ(demo().by_number.count(p), 1u) << file.path().filename() << ":" << line_no << " picture " << p;
            }
        }
    }
    EXPECT_GT(named, 20);
}

// A picture unlocks the gallery entry of its number whenever it loads: only event pictures may
// have gallery numbers, and each of them has its thumbnail on sheet 30025.
TEST(DemoPictures, OnlyEventPicturesCarryGalleryNumbers) {
    std::set<int> in_gallery;
    for (const auto& [number, data] : demo().by_number)
        if (in_gallery_table(number)) in_gallery.insert(number);
    EXPECT_EQ(in_gallery, (std::set<int>{1, 2, 3, 4}));
    TxPicture thumbnails = parse_tx(demo().by_number.at(30025));
    TxPicture event = parse_tx(demo().by_number.at(vt_tools::kEventLanterns));
    // Entry 2 (picture 3) sits at (180, 0): its thumbnail is the picture shrunk, so the colours agree roughly.
    auto thumb = tx_pixel(thumbnails, 180 + 45, 0 + 10);
    auto full = tx_pixel(event, 320, 70);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(thumb[static_cast<size_t>(c)], full[static_cast<size_t>(c)], 40);
}

// Overlays are kind-1 pictures of exactly 3 x 2 tiles whose palette entries share one colour
// (the alpha is the reveal order); the cover 60029 is opaque throughout.
TEST(DemoPictures, OverlaysAreMasksOfTheExactSize) {
    for (int number : {vt_tools::kOverlayMemory, vt_tools::kOverlayDusk, vt_tools::kSceneCover}) {
        SCOPED_TRACE(number);
        const std::vector<u8>& data = demo().by_number.at(number);
        ASSERT_EQ(data.size(), 394256u);
        TxPicture tx = parse_tx(data);
        ASSERT_EQ(tx.kind, 1);
        std::set<u32> colours;
        std::set<u8> used_alphas;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const u8 index = tx.tiles[static_cast<size_t>((y / 256) * 3 + x / 256) * kTilePixels + static_cast<size_t>(y % 256) * 256 + static_cast<size_t>(x % 256)];
                const u8* entry = tx.palette + index * 4;
                colours.insert(static_cast<u32>(entry[0] | entry[1] << 8 | entry[2] << 16));
                used_alphas.insert(entry[3]);
            }
        EXPECT_EQ(colours.size(), 1u);
        if (number == vt_tools::kSceneCover) {
            EXPECT_EQ(used_alphas, (std::set<u8>{255}));
        } else {
            EXPECT_GT(used_alphas.size(), 200u) << "a wipe needs many reveal steps";
        }
    }
}

// The blink's first frame and the mouth's first frame are drawn over the base all the time:
// they must show exactly what the base shows there (open eyes, closed mouth).
TEST(DemoPictures, AnimatedCharacterFramesMatchTheBase) {
    ASSERT_EQ(demo().loose.size(), 2u);
    for (const vt_tools::LooseFile& file : demo().loose) {
        SCOPED_TRACE(file.path);
        const int number = std::stoi(file.path.substr(file.path.size() - 9, 5));
        EXPECT_EQ(file.path, "data/ANM/ANM0" + std::to_string(number) + ".BIN");
        const u8* anim = file.data.data();
        ASSERT_TRUE(gfx_anim_data_valid(anim, static_cast<u32>(file.data.size())));
        ASSERT_EQ(gfx_anim_track_length(anim, 0), 4);
        ASSERT_EQ(gfx_anim_track_length(anim, 1), 4);
        TxPicture tx = parse_tx(demo().by_number.at(number));
        ASSERT_EQ(tx.cols, 3);
        auto u16_at = [&](size_t offset) { return static_cast<int>(anim[offset] | anim[offset + 1] << 8); };
        // Frame 0 of track 0 starts at byte 20, of track 1 after the four frames of track 0.
        for (size_t frame : {size_t{20}, size_t{20 + 4 * 14}}) {
            const int dx = u16_at(frame + 2), dy = u16_at(frame + 4), sx = u16_at(frame + 6), sy = u16_at(frame + 8);
            const int w = u16_at(frame + 10), h = u16_at(frame + 12);
            ASSERT_GE(sx, 384) << "frames are kept beside the 384-wide body";
            int differing = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) differing += tx_pixel(tx, dx + x, dy + y) != tx_pixel(tx, sx + x, sy + y);
            EXPECT_EQ(differing, 0);
        }
    }
}

// The settings labels stand in one column on the menu panel: each piece is shown
// at its own place (its screen x below), so its text must start where the others' do.
TEST(DemoPictures, SettingsLabelsStartInOneColumn) {
    struct Label {
        int src_x, src_y, w, screen_x;
        const char* what;
    };
    const Label labels[] = {
        {0, 376, 96, 248, "message speed"},  {0, 392, 96, 248, "auto wait"},      {0, 408, 96, 250, "mark read"},
        {0, 424, 112, 243, "stop at unread"}, {0, 440, 80, 248, "music volume"},   {0, 456, 64, 250, "effect volume"},
        {64, 456, 112, 240, "voice volume"},  {176, 456, 32, 255, "effects on/off"}, {208, 456, 80, 244, "voice on/off"},
    };
    TxPicture sheet = parse_tx(demo().by_number.at(30003));
    int first = 640, last = 0;
    for (const Label& l : labels) {
        int ink_x = -1;
        for (int x = 0; x < l.w && ink_x < 0; ++x)
            for (int y = 0; y < 16; ++y)
                if (tx_pixel(sheet, l.src_x + x, l.src_y + y)[3] > 64) ink_x = x;
        ASSERT_GE(ink_x, 0) << l.what;
        first = std::min(first, l.screen_x + ink_x);
        last = std::max(last, l.screen_x + ink_x);
    }
    // Glyphs differ in their left bearings by a pixel or two.
    EXPECT_LE(last - first, 2) << "labels start between x " << first << " and " << last;
}

// Latin letters and numbers beside the screens' 24-pixel text are drawn as large
// as their pieces allow: the ink of each reaches at least this many rows.
TEST(DemoPictures, LatinLabelsAreDrawnLarge) {
    struct Piece {
        int picture, x, y, w, h;  // the area of the piece inside its rim
        int min_ink_rows;
        const char* what;
    };
    const Piece pieces[] = {
        {30001, 265, 91, 46, 28, 15, "skip mark"},          {30001, 265, 125, 46, 28, 15, "auto mark"},
        {30003, 209, 425, 30, 14, 10, "on"},                {30003, 305, 425, 30, 14, 10, "off"},
        {30003, 113, 425, 30, 14, 10, "off of stop at unread"},
        {30024, 1, 1, 80, 26, 17, "gallery page 1 / 12"},   {30024, 83, 57, 80, 26, 17, "gallery page 12 / 12"},
        {30021, 0, 0, 38, 30, 16, "music track 01"},        {30021, 260, 60, 38, 30, 16, "music track 17"},
    };
    for (const Piece& p : pieces) {
        SCOPED_TRACE(p.what);
        TxPicture tx = parse_tx(demo().by_number.at(p.picture));
        // Ink: pixels that differ clearly from the piece's ground at its top-left corner.
        const auto ground = tx_pixel(tx, p.x, p.y);
        int top = -1, bottom = -1;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                const auto c = tx_pixel(tx, p.x + x, p.y + y);
                int d = 0;
                for (int k = 0; k < 4; ++k) d += std::abs(c[k] - ground[k]);
                if (d <= 96) continue;
                if (top < 0) top = y;
                bottom = y;
            }
        ASSERT_GE(top, 0) << "no ink";
        EXPECT_GE(bottom - top + 1, p.min_ink_rows);
    }
}

// The music room's wheel: seven titles, the far ones dimmed (grey levels from
// the room's drawing), at the room's places: the selected one at (265, 212),
// the others 30 px right and 50 px up or down per step. Whatever title turns
// to a row, its letters stand out from the room's ground there from top to
// bottom, lighter than the ground: none is lost over a brighter band or patch
// of the picture.
// The brightness of a B, G, R pixel dimmed to grey (255 leaves it as it is),
// the eye's weights of the three.
int brightness(const std::array<u8, 4>& bgr, int grey = 255) {
    return (bgr[0] * 1 + bgr[1] * 5 + bgr[2] * 2) * grey / 255 / 8;
}

// How much brighter than the ground under them a title's letters are, at least.
constexpr int kLetterLead = 4;

TEST(DemoPictures, MusicRoomTitlesStandOutOnEveryRowOfTheWheel) {
    TxPicture ground = parse_tx(demo().by_number.at(30020));
    TxPicture strip = parse_tx(demo().by_number.at(30021));
    struct Row {
        int step, grey;
    };
    const Row rows[] = {{-3, 86}, {-2, 142}, {-1, 198}, {0, 255}, {1, 156}, {2, 100}, {3, 44}};
    for (const Row& row : rows) {
        const int x0 = 265 + 30 * std::abs(row.step), y0 = 212 + 50 * row.step;
        int ink = 0, lost = 0;
        for (int title = 0; title < 17; ++title) {
            const int src_x = 260 * (title / 14), src_y = 30 * (title % 14);
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 260; ++x) {
                    const auto letter = tx_pixel(strip, src_x + x, src_y + y);
                    if (letter[3] < 200) continue;
                    const auto under = tx_pixel(ground, x0 + x, y0 + y);
                    // Light letters on a darker ground, never the other way
                    // round: a title that crosses a bright patch (the moon, its
                    // halo, a beam) turns dark there and is lost.
                    ++ink;
                    if (brightness(letter, row.grey) - brightness(under) < kLetterLead) ++lost;
                }
        }
        ASSERT_GT(ink, 0);
        EXPECT_LE(lost * 20, ink) << "the row " << row.step << " steps from the selected one (y " << y0 << "): " << lost
                                  << " of " << ink << " letter pixels hardly differ from the ground";
    }
}

}  // namespace
