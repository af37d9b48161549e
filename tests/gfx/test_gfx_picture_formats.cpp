// TX and TIM2 decoding, the colour filters and refusals of damaged pictures.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "gfx/gfx_picture_formats.h"
#include "vt_picture.h"

namespace {

// Fills an RGBA image whose four channels all derive from one value v per pixel. With few_colours,
// v takes at most 200 values and is constant over each 16 x 16 block. This form is used for TX
// kind 1 and TIM2 type 5.
vt_tools::RgbaImage pattern_image(int w, int h, bool few_colours) {
    vt_tools::RgbaImage image;
    image.width = w;
    image.height = h;
    image.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            u8* p = &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            int v = few_colours ? (x / 16 + y / 16 * 7) % 200 : x * 3 + y * 5;
            p[0] = static_cast<u8>(v);
            p[1] = static_cast<u8>(v * 7 + 1);
            p[2] = static_cast<u8>(255 - v);
            p[3] = static_cast<u8>(v * 13 + 5);
        }
    return image;
}

// The buffer covers 256 rows at a 1024-byte pitch and is pre-filled with 0xAB, so bytes the
// converters never write stay recognisable.
struct Tile {
    std::vector<u8> texels;
    TexelTarget target;
    explicit Tile(TexelFormat format) : texels(256 * 1024, 0xAB) {
        target = {texels.data(), 1024, format};  // a pitch wider than a row, as a locked texture may have
    }
    // B, G, R, A of texel (x, y), widened from 4 bits for A4R4G4B4.
    std::array<int, 4> at(int x, int y) const {
        const u8* p = texels.data() + y * 1024;
        if (target.format == TexelFormat::a8r8g8b8) return {p[x * 4], p[x * 4 + 1], p[x * 4 + 2], p[x * 4 + 3]};
        u16 v = static_cast<u16>(p[x * 2] | p[x * 2 + 1] << 8);
        // Each 4-bit channel is shifted up by four, so a full nibble 15 reads back as 240.
        return {(v & 15) << 4, (v >> 4 & 15) << 4, (v >> 8 & 15) << 4, (v >> 12 & 15) << 4};
    }
};

// Reorders the source RGBA to B, G, R, A, forces alpha to 255 for opaque kinds, and keeps only the
// top four bits for A4R4G4B4 to match Tile::at.
std::array<int, 4> expected_bgra(const vt_tools::RgbaImage& image, int x, int y, bool opaque, TexelFormat format) {
    const u8* p = &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
    std::array<int, 4> v{p[2], p[1], p[0], opaque ? 255 : p[3]};
    if (format == TexelFormat::a4r4g4b4)
        for (int& c : v) c &= 0xF0;
    return v;
}

}  // namespace

// 600 x 300 needs 3 x 2 tiles of 256. Tile data is stored as 65536 pixels of kind bytes each, so
// tile 5 starts at 5 * kind * 65536. Tile 5 covers x 512..599 and y 256..299, so texel (100, 100)
// is outside the image. It converts to black, with alpha 255 (240 in 4-bit) only for the opaque
// kind 3.
TEST(PictureFormats, TxRoundTripEveryKindAndFormat) {
    for (int kind : {1, 3, 4})
        for (TexelFormat format : {TexelFormat::a8r8g8b8, TexelFormat::a4r4g4b4}) {
            vt_tools::RgbaImage image = pattern_image(600, 300, kind == 1);
            std::vector<u8> tx = vt_tools::encode_tx(image, kind);
            ASSERT_FALSE(tx.empty());
            TxPicture pic{};
            ASSERT_EQ(gfx_parse_tx(tx.data(), static_cast<u32>(tx.size()), &pic), PictureError::none);
            EXPECT_EQ(pic.cols, 3);
            EXPECT_EQ(pic.rows, 2);
            // Tile 5 (row 1, column 2) holds pixels from (512, 256).
            Tile tile(format);
            gfx_convert_tx_tile(pic.tiles + 5 * kind * 65536, kind, pic.palette, kFilterNone, tile.target);
            for (auto [x, y] : {std::pair{0, 0}, {87, 43}, {20, 30}})
                EXPECT_EQ(tile.at(x, y), expected_bgra(image, 512 + x, 256 + y, kind == 3, format)) << kind << " " << x;
            EXPECT_EQ(tile.at(100, 100), (std::array<int, 4>{0, 0, 0, kind == 3 ? (format == TexelFormat::a4r4g4b4 ? 240 : 255) : 0}));
            if (format == TexelFormat::a4r4g4b4) {
                // A16-bit row of 256 texels is 512 bytes, so byte 512 of row 0 must keep the fill.
                EXPECT_EQ(tile.texels[512], 0xAB);  // nothing past a 16-bit row
            }
        }
}

// 300 x 200 needs 2 x 1 tiles. Region 1 is the 44 x 200 remainder from x 256. The tile is cleared
// first, so texels past the region read as zero.
TEST(PictureFormats, Tim2RoundTripEveryTypeAndFormat) {
    for (int type : {2, 3, 5})
        for (TexelFormat format : {TexelFormat::a8r8g8b8, TexelFormat::a4r4g4b4}) {
            vt_tools::RgbaImage image = pattern_image(300, 200, type == 5);
            std::vector<u8> tm2 = vt_tools::encode_tim2(image, type);
            Tim2Picture pic{};
            ASSERT_EQ(gfx_parse_tim2(tm2.data(), static_cast<u32>(tm2.size()), &pic), PictureError::none);
            EXPECT_EQ(gfx_tim2_cols(pic.width), 2);
            EXPECT_EQ(gfx_tim2_rows(pic.height), 1);
            Tim2Region region = gfx_tim2_region(1, pic.width, pic.height);
            ASSERT_TRUE(region.taken);
            EXPECT_EQ(region.x0, 256);
            EXPECT_EQ(region.w, 44);
            EXPECT_EQ(region.h, 200);
            Tile tile(format);
            gfx_clear_tile(tile.target);
            gfx_convert_tim2_region(pic, region, tile.target);
            EXPECT_EQ(tile.at(0, 0), expected_bgra(image, 256, 0, type == 2, format));
            EXPECT_EQ(tile.at(43, 199), expected_bgra(image, 299, 199, type == 2, format));
            EXPECT_EQ(tile.at(44, 0), (std::array<int, 4>{0, 0, 0, 0}));
            EXPECT_EQ(tile.at(0, 200), (std::array<int, 4>{0, 0, 0, 0}));
        }
}

// Tiles are numbered row-major, three to a row: tile 2 starts at x 512 and tile 3 at y 256. A
// region is taken only where the image reaches it, and it is trimmed to what remains. For example,
// tile 5 of 600 x 300 is 600 - 512 = 88 by 300 - 256 = 44.
TEST(PictureFormats, Tim2RegionTable) {
    struct Case { int tile, width, height; bool taken; int x0, y0, w, h; };
    const Case cases[] = {
        {0, 100, 50, true, 0, 0, 100, 50},     {1, 100, 50, false, 0, 0, 0, 0},
        {2, 768, 512, true, 512, 0, 256, 256}, {3, 300, 400, true, 0, 256, 256, 144},
        {4, 600, 300, true, 256, 256, 256, 44}, {5, 600, 300, true, 512, 256, 88, 44},
        {5, 600, 256, false, 0, 0, 0, 0},      {4, 256, 512, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Tim2Region r = gfx_tim2_region(c.tile, c.width, c.height);
        EXPECT_EQ(r.taken, c.taken) << c.tile << " " << c.width << "x" << c.height;
        if (c.taken) {
            EXPECT_EQ((std::array<int, 4>{r.x0, r.y0, r.w, r.h}), (std::array<int, 4>{c.x0, c.y0, c.w, c.h}));
        }
    }
}

// Within each group of 32 indices, 8..15 and 16..23 trade places (8 to 16, 15 to 23, 40 to 48),
// and the rest map to themselves. The file test writes indices 8 and 16 into the two pixel bytes
// at offset 64, then marks table entries 8 and 16 after parsing. The conversion still sees those
// marks.
TEST(PictureFormats, Csm1ColourTableOrder) {
    const std::pair<int, int> cases[] = {{8, 16}, {16, 8}, {40, 48}, {7, 7}, {24, 24}, {15, 23}, {23, 15}, {255, 255}};
    for (auto [index, entry] : cases) EXPECT_EQ(gfx_tim2_csm1_entry(index), entry) << index;
    // Through a file: index 8 shows the colour stored at entry 16.
    std::vector<u8> tm2 = vt_tools::encode_tim2(pattern_image(2, 1, true), 5);
    tm2[64] = 8;
    tm2[65] = 16;
    Tim2Picture pic{};
    ASSERT_EQ(gfx_parse_tim2(tm2.data(), static_cast<u32>(tm2.size()), &pic), PictureError::none);
    u8* table = tm2.data() + 64 + 2;
    for (int e : {8, 16}) {
        table[e * 4] = static_cast<u8>(e);  // R names the entry
        table[e * 4 + 3] = 200;
    }
    Tile tile(TexelFormat::a8r8g8b8);
    gfx_convert_tim2_region(pic, gfx_tim2_region(0, 2, 1), tile.target);
    EXPECT_EQ(tile.at(0, 0)[2], 16);
    EXPECT_EQ(tile.at(1, 0)[2], 8);
    EXPECT_EQ(tile.at(0, 0)[3], 200);  // alpha copied as it stands
}

// Each case checks exact outputs for one filter. For negative, each channel becomes 255 minus
// itself, as 10, 20, 30 become 245, 235, 225. kFilterNone and the unknown value 7 leave the colour
// unchanged.
TEST(PictureFormats, ColourFiltersExactIntegers) {
    struct Case { ColourFilter filter; u16 r, g, b, er, eg, eb; };
    const Case cases[] = {
        {kFilterGrey, 255, 255, 255, 254, 254, 254}, {kFilterGrey, 10, 20, 30, 16, 16, 16},
        {kFilterSepia, 0, 0, 0, 30, 0, 0},           {kFilterSepia, 255, 255, 255, 255, 254, 224},
        {kFilterSepia, 40, 40, 40, 68, 38, 8},       {kFilterNegative, 10, 20, 30, 245, 235, 225},
        {kFilterNone, 1, 2, 3, 1, 2, 3},             {7, 1, 2, 3, 1, 2, 3},
    };
    for (const Case& c : cases) {
        u16 r = c.r, g = c.g, b = c.b;
        gfx_apply_colour_filter(c.filter, &r, &g, &b);
        EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{c.er, c.eg, c.eb})) << int(c.filter) << " " << c.r;
    }
    // Alpha passes through a filtered kind-4 conversion unchanged.
    vt_tools::RgbaImage image = pattern_image(1, 1, false);
    image.rgba = {255, 255, 255, 77};
    std::vector<u8> tx = vt_tools::encode_tx(image, 4);
    Tile tile(TexelFormat::a8r8g8b8);
    gfx_convert_tx_tile(tx.data() + 16, 4, nullptr, kFilterGrey, tile.target);
    EXPECT_EQ(tile.at(0, 0), (std::array<int, 4>{254, 254, 254, 77}));
}

// Each case edits one header byte of a valid file, or cuts it short. TX keeps columns at byte 2,
// rows at 4..5 and kind at 6. TIM2 keeps its image size at 24..27, width at 36..37 and height at
// 38..39, so putting 4 in byte 37 makes 40 + 4 * 256. Relabelling the kind-1 file as kind 4 asks
// for four bytes a pixel, which the data lacks.
TEST(PictureFormats, DamagedPicturesAreRefused) {
    std::vector<u8> tx = vt_tools::encode_tx(pattern_image(300, 300, true), 1);
    std::vector<u8> tm2 = vt_tools::encode_tim2(pattern_image(40, 30, true), 5);
    auto tx_with = [&](int offset, u8 value) { std::vector<u8> d = tx; d[static_cast<size_t>(offset)] = value; return d; };
    auto tim2_with = [&](int offset, u8 value) { std::vector<u8> d = tm2; d[static_cast<size_t>(offset)] = value; return d; };
    struct Case { const char* what; std::vector<u8> data; u32 size; PictureError error; };
    const Case cases[] = {
        {"tx cols 4", tx_with(2, 4), 0, PictureError::bad_header},
        {"tx cols 0", tx_with(2, 0), 0, PictureError::bad_header},
        {"tx rows 3", tx_with(4, 3), 0, PictureError::bad_header},
        {"tx rows -1", tx_with(5, 0xFF), 0, PictureError::bad_header},
        {"tx kind 5", tx_with(6, 5), 0, PictureError::bad_header},
        {"tx kind 4 past the data", tx_with(6, 4), 0, PictureError::truncated},
        {"tx without palette", tx, static_cast<u32>(tx.size() - 1), PictureError::truncated},
        {"tx header cut", tx, 10, PictureError::truncated},
        {"tim2 wider than 768", tim2_with(37, 4), 0, PictureError::bad_header},   // 1064 pixels
        {"tim2 taller than 512", tim2_with(39, 3), 0, PictureError::bad_header},  // 798 pixels
        {"tim2 image size too small", tim2_with(24, 10), 0, PictureError::truncated},
        {"tim2 image size too large", tim2_with(27, 1), 0, PictureError::truncated},
        {"tim2 colour table cut", tm2, static_cast<u32>(tm2.size() - 4), PictureError::truncated},
        {"tim2 header cut", tm2, 40, PictureError::truncated},
        {"neither", std::vector<u8>{'P', 'N', 'G', 0}, 0, PictureError::unknown_format},
    };
    for (const Case& c : cases) {
        // A size of 0 in a case means the whole buffer.
        u32 size = c.size != 0 ? c.size : static_cast<u32>(c.data.size());
        // Copy exactly size bytes so the sanitizer catches any read past the entry.
        std::vector<u8> exact(c.data.begin(), c.data.begin() + size);
        TxPicture tx_pic{};
        Tim2Picture tim2_pic{};
        // A second byte 'I' selects the TIM2 parser, and anything else goes to the TX parser. That
        // is why the "PNG" bytes are reported as unknown_format.
        PictureError e = exact.size() >= 2 && exact[1] == 'I' ? gfx_parse_tim2(exact.data(), size, &tim2_pic)
                                                              : gfx_parse_tx(exact.data(), size, &tx_pic);
        EXPECT_EQ(e, c.error) << c.what;
    }
    // A TIM2 of another image type is taken with its header alone: nothing of its pixels is read.
    for (u8 type : {0, 1, 4, 6, 255}) {
        std::vector<u8> header = tim2_with(35, type);
        header.resize(64);
        Tim2Picture tim2_pic{};
        EXPECT_EQ(gfx_parse_tim2(header.data(), 64, &tim2_pic), PictureError::none) << int(type);
        EXPECT_EQ(tim2_pic.kind, 0) << int(type);
        EXPECT_EQ(tim2_pic.image_type, type);
        EXPECT_EQ(tim2_pic.width, 40);
    }
    // A TX kind 2 header alone is accepted: it creates tiles and converts nothing.
    std::vector<u8> kind2(tx.begin(), tx.begin() + 16);
    kind2[6] = 2;
    TxPicture pic{};
    EXPECT_EQ(gfx_parse_tx(kind2.data(), 16, &pic), PictureError::none);
}

// Damages three bytes at offsets 2..39 of each source and, in half the rounds, drops up to half
// its length. Every file that parses is then converted in full. TX kind 2 is skipped since it has
// nothing to convert, and every TIM2 region index is passed, taken or not.
TEST(PictureFormats, MutatedHeadersNeverReadOutsideTheEntry) {
    // Header bytes of small pictures changed at random (fixed seed); whatever is accepted
    // is converted whole, so the sanitizer sees any read past the entry.
    const std::vector<u8> sources[] = {
        vt_tools::encode_tx(pattern_image(20, 20, true), 1), vt_tools::encode_tx(pattern_image(20, 20, false), 3),
        vt_tools::encode_tim2(pattern_image(30, 20, true), 5), vt_tools::encode_tim2(pattern_image(30, 20, false), 2)};
    Tile tile(TexelFormat::a8r8g8b8);
    u32 seed = 12345;
    // A linear congruential step that keeps bits 16..30 of the new seed as a 0..32767 value. The
    // fixed start seed makes every run mutate the same bytes.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    int accepted = 0;
    for (const std::vector<u8>& source : sources)
        for (int round = 0; round < 150; ++round) {
            std::vector<u8> data = source;
            for (int k = 0; k < 3; ++k) data[2 + next() % 38] = static_cast<u8>(next());
            if (next() % 2 == 0) data.resize(data.size() - next() % (data.size() / 2));  // sometimes cut short
            u32 size = static_cast<u32>(data.size());
            TxPicture tx{};
            Tim2Picture tim2{};
            if (data[1] == 'X' && gfx_parse_tx(data.data(), size, &tx) == PictureError::none) {
                ++accepted;
                if (tx.kind == 2) continue;
                for (int t = 0; t < tx.cols * tx.rows; ++t)
                    gfx_convert_tx_tile(tx.tiles + static_cast<size_t>(t) * kTilePixels * static_cast<size_t>(tx.kind), tx.kind,
                                        tx.palette, kFilterSepia, tile.target);
            } else if (data[1] == 'I' && gfx_parse_tim2(data.data(), size, &tim2) == PictureError::none) {
                ++accepted;
                for (int t = 0; t < kMaxTiles; ++t) gfx_convert_tim2_region(tim2, gfx_tim2_region(t, tim2.width, tim2.height), tile.target);
            }
        }
    // At least one mutated file must parse, or the conversions above would never have run.
    EXPECT_GT(accepted, 0);
}
