// Picture slots: loading TX and TIM2 into pending tiles, refusals, flips, the
// slot-15 copy and its palette-alpha re-upload, on the software device.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_system_file.h"
#include "content/arc_content_folder.h"
#include "gfx/gfx_anims.h"
#include "gfx/gfx_device.h"
#include "gfx/gfx_pictures.h"
#include "testing/plat_headless.h"
#include "testing/plat_headless_device.h"
#include "plat_text.h"
#include "vt_anim.h"
#include "vt_picture.h"

namespace {

// Builds a w x h image in which every pixel is the same four bytes in R, G, B, A order. Rows run
// top-down with no padding, so pixel (x, y) starts at byte (y * w + x) * 4, and a 2 x 2 image
// holds 16 bytes.
vt_tools::RgbaImage solid(int w, int h, std::array<u8, 4> rgba) {
    vt_tools::RgbaImage image;
    image.width = w;
    image.height = h;
    for (int i = 0; i < w * h; ++i) image.rgba.insert(image.rgba.end(), rgba.begin(), rgba.end());
    return image;
}

// Two colours side by side: left half a, right half b.
vt_tools::RgbaImage halves(int w, int h, std::array<u8, 4> a, std::array<u8, 4> b) {
    vt_tools::RgbaImage image = solid(w, h, a);
    // The right half starts at column w / 2, so an odd width gives b the extra column: with w = 5,
    // b fills columns 2 to 4.
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x) std::memcpy(&image.rgba[(static_cast<size_t>(y) * w + x) * 4], b.data(), 4);
    return image;
}

// B, G, R, A of a texel of a tile texture in either format (A4R4G4B4 widened).
std::array<int, 4> texel(PlatTexture* texture, int x, int y) {
    PlatLockedRect locked;
    EXPECT_TRUE(plat_texture_lock(texture, 0, &locked));
    // Rows are stepped by the locked pitch rather than by a stride worked out from the width,
    // because a texture's rows may be padded.
    const u8* row = static_cast<const u8*>(locked.bits) + y * locked.pitch;
    std::array<int, 4> v{};
    // An A8R8G8B8 texel sits in memory as B, G, R, A bytes, so the four bytes are returned in
    // memory order.
    if (plat_texture_format(texture) == PLAT_FMT_A8R8G8B8) {
        v = {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
    } else {
        // The texel is 16 bits, little-endian, with B in the low nibble, then G, R and A.
        // Multiplying each nibble by 17 spreads 0..15 over 0..255, so 0x7135 reads as B 85, G 51,
        // R 17, A 119.
        u16 p = static_cast<u16>(row[x * 2] | row[x * 2 + 1] << 8);
        v = {(p & 15) * 17, (p >> 4 & 15) * 17, (p >> 8 & 15) * 17, (p >> 12) * 17};
    }
    plat_texture_unlock(texture, 0);
    return v;
}

// Every picture, TX or TIM2, is looked up under the same five-digit name; for example, 242 becomes
// data/VIS/VIS00242.TM2.
std::string vis(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "data/VIS/VIS%05d.TM2", number);
    return name;
}

// Each test gets a fresh headless device, empty picture slots and animations, and a cleared
// gallery record. The boxes, printed lines and gallery bits it checks therefore come from that
// test alone.
class PictureSlots : public ContentFolder {
protected:
    void SetUp() override {
        ContentFolder::SetUp();
        headless_configure(HeadlessConfig{});
        // The device config is set before gfx_init_direct3d runs; PictureSlots4444 depends on this
        // to have its A4R4G4B4-only list in effect at init.
        headless_configure_device(device_config());
        ASSERT_EQ(gfx_init_direct3d(), 0);
        gfx_clear_picture_slots();
        gfx_clear_anims();
        std::memset(g_system_record.gallery_seen, 0, sizeof g_system_record.gallery_seen);
    }
    void TearDown() override {
        // Slot textures are released while the device still exists. The default device config is
        // then restored, so a failure count or format list does not carry into the next test.
        for (int slot = 0; slot < kPictureSlotCount; ++slot) gfx_release_picture_slot(slot);
        gfx_release_direct3d();
        headless_configure_device(HeadlessDeviceConfig{});
        std::memset(g_system_record.gallery_seen, 0, sizeof g_system_record.gallery_seen);
        ContentFolder::TearDown();
    }
    // PictureSlots4444 overrides this to offer only A4R4G4B4 textures.
    virtual HeadlessDeviceConfig device_config() { return HeadlessDeviceConfig{}; }
    void picture(int number, const std::vector<u8>& bytes) { write(vis(number), bytes); }
    // Each box becomes "text | caption", with the caption converted from Shift-JIS to UTF-8 so it
    // can be compared with literals such as エラー.
    std::vector<std::string> box_texts() {
        std::vector<std::string> texts;
        for (const HeadlessMessageBox& box : headless_message_boxes())
            texts.push_back(box.text + " | " + plat_sjis_to_utf8(box.caption));
        return texts;
    }
    // Gallery bits are packed low bit first, so entry 138 is bit 2 of byte 17.
    static bool gallery_bit(int entry) { return (g_system_record.gallery_seen[entry / 8] >> (entry % 8) & 1) != 0; }
};

}  // namespace

TEST_F(PictureSlots, TxLoadsIntoPendingAndFlipsIntoShown) {
    // A 600 x 300 picture needs three columns and two rows of 256-pixel tiles. Tile 5 (row 1,
    // column 2) therefore holds x 512..599 and y 256..299, which is 88 x 44 pixels.
    picture(242, vt_tools::encode_tx(halves(600, 300, {10, 20, 30, 40}, {200, 100, 50, 255}), 4));
    gfx_load_picture(4, 242);
    const PictureSlot& s = g_picture_slots[4];
    EXPECT_EQ(s.pending.cols, 3);
    EXPECT_EQ(s.pending.rows, 2);
    EXPECT_EQ(s.shown.tiles[0], nullptr) << "a load never touches the shown set";
    EXPECT_TRUE(gallery_bit(138)) << "picture 242 is gallery entry 138";
    gfx_flip_picture_slot(4);
    ASSERT_NE(s.shown.tiles[5], nullptr);
    EXPECT_EQ(s.pending.tiles[0], nullptr);
    EXPECT_EQ(s.pending.cols, 0);
    // texel returns B, G, R, A, so the left colour 10, 20, 30, 40 comes back as 30, 20, 10, 40.
    EXPECT_EQ(texel(s.shown.tiles[0], 0, 0), (std::array<int, 4>{30, 20, 10, 40}));
    // (87, 43) is the last real pixel of tile 5, image pixel (599, 299), which lies in the right
    // half.
    EXPECT_EQ(texel(s.shown.tiles[5], 87, 43), (std::array<int, 4>{50, 100, 200, 255}));
    EXPECT_EQ(texel(s.shown.tiles[5], 88, 0), (std::array<int, 4>{0, 0, 0, 0})) << "padding is transparent";
    // A flip with nothing pending keeps the picture.
    PlatTexture* before = s.shown.tiles[0];
    gfx_flip_picture_slot(4);
    EXPECT_EQ(s.shown.tiles[0], before);
    EXPECT_TRUE(box_texts().empty());
}

TEST_F(PictureSlots, MissingOrDamagedPicturesShowTheirBoxAndLeaveTheShownSet) {
    // Picture 5 is shown first, so every later refusal can be checked against a shown tile that
    // must stay unchanged.
    picture(5, vt_tools::encode_tx(solid(16, 16, {1, 2, 3, 255}), 4));
    gfx_load_picture(4, 5);
    gfx_flip_picture_slot(4);
    PlatTexture* shown = g_picture_slots[4].shown.tiles[0];
    std::vector<u8> wide = vt_tools::encode_tx(solid(16, 16, {1, 2, 3, 255}), 4);
    // Four columns is outside the 1-3 column range that the damaged-TX line names.
    wide[2] = 4;  // four tile columns
    picture(6, wide);
    std::vector<u8> tim2 = vt_tools::encode_tim2(solid(40, 30, {1, 2, 3, 255}), 5);
    picture(7, std::vector<u8>(tim2.begin(), tim2.end() - 1));  // colour table cut short
    std::vector<u8> odd = wide;
    // Setting the columns back to one leaves only the kind byte at offset 6 out of range.
    odd[2] = 1;
    odd[6] = 7;  // unknown kind
    picture(8, odd);
    write("data/ANM/ANM00006.BIN", vt_tools::encode_anim(vt_tools::AnimFile{}));
    // Pictures 123 and 124 have no file; the plain loader reports this as error 1, the filtered
    // loader as error 2.
    gfx_load_picture(4, 123);
    gfx_load_picture_filtered(4, 124, kFilterGrey);
    gfx_load_picture(4, 6);
    gfx_load_picture(4, 7);
    gfx_load_picture(4, 8);
    const std::vector<std::string> expected = {
        "VIS00123 VIS ERROR 1 | エラー", "VIS00124 VIS ERROR 2 | エラー", "VIS00006 VIS ERROR 1 | エラー",
        "VIS00007 VIS ERROR 1 | エラー", "VIS00008 VIS ERROR 1 | エラー"};
    EXPECT_EQ(box_texts(), expected);
    EXPECT_EQ(g_picture_slots[4].shown.tiles[0], shown);
    EXPECT_EQ(g_picture_slots[4].pending.tiles[0], nullptr);
    EXPECT_EQ(g_anim_data[4], nullptr) << "a refused picture loads no animation";
    // Neither TX nor TIM2: a diagnostic, no box.
    picture(9, std::vector<u8>{'P', 'N', 'G', 0});
    testing::internal::CaptureStdout();
    gfx_load_picture(4, 9);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "VIS00009 画像形式が違います: neither TX nor TIM2\n");
    // The unrecognised format only prints a diagnostic, so the box count stays at the five listed
    // above.
    EXPECT_EQ(box_texts().size(), expected.size());
}

// Every picture that is refused, or loads without pixels, says in one whole line
// which picture it is and what is wrong; the damaged ones keep their box.
TEST_F(PictureSlots, EveryRefusedPictureSaysWhatIsWrongInOneLine) {
    const std::vector<u8> tx = vt_tools::encode_tx(solid(16, 16, {1, 2, 3, 255}), 4);
    const std::vector<u8> tim2 = vt_tools::encode_tim2(solid(40, 30, {1, 2, 3, 255}), 5);
    // The lambda takes the bytes by value, so each case patches its own copy of the shared
    // encoding.
    auto changed = [](std::vector<u8> bytes, size_t at, u8 value) {
        bytes[at] = value;
        return bytes;
    };
    std::vector<u8> kind2(16, 0);
    // This is a header-only TX file of 16 bytes, with kind 2 at offset 6 and no pixel data after
    // it.
    kind2[0] = 'T', kind2[1] = 'X', kind2[2] = 1, kind2[4] = 1, kind2[6] = 2;
    // Each case gives a file, the line it must print first, and whether a box follows. "TIM2 too
    // wide" writes 0x01 and 0x04 into bytes 36 and 37, which read little-endian as 1025.
    const struct {
        const char* name;
        int number;
        std::vector<u8> bytes;
        const char* line;
        bool box;
    } cases[] = {
        {"other format", 201, {'G', 'I', 'F', '8'}, "VIS00201 画像形式が違います: neither TX nor TIM2\n", false},
        {"one byte", 202, {'T'}, "VIS00202 画像形式が違います: neither TX nor TIM2\n", false},
        {"four tile columns", 203, changed(tx, 2, 4),
         "VIS00203 damaged TX picture: tile grid outside 1-3 x 1-2 or pixel kind outside 1-4\n", true},
        {"kind 7", 204, changed(tx, 6, 7),
         "VIS00204 damaged TX picture: tile grid outside 1-3 x 1-2 or pixel kind outside 1-4\n", true},
        {"TX cut short", 205, std::vector<u8>(tx.begin(), tx.end() - 1),
         "VIS00205 damaged TX picture: shorter than its header says\n", true},
        {"TIM2 cut short", 206, std::vector<u8>(tim2.begin(), tim2.end() - 1),
         "VIS00206 damaged TIM2 picture: shorter than its header says\n", true},
        {"TIM2 too wide", 207, changed(changed(tim2, 36, 0x01), 37, 0x04),  // 1,025 pixels
         "VIS00207 damaged TIM2 picture: larger than 768 x 512\n", true},
        {"TX kind 2", 208, kind2, "VIS00208 TX pixel kind 2 is not converted: the picture loads empty\n", false},
    };
    for (const auto& c : cases) {
        picture(c.number, c.bytes);
        // The box count is taken before each load because boxes accumulate across cases.
        const size_t boxes_before = box_texts().size();
        testing::internal::CaptureStdout();
        gfx_load_picture(4, c.number);
        const std::string printed = testing::internal::GetCapturedStdout();  // the headless box is printed after it
        // This keeps the text up to and including the first newline. With no newline at all, find
        // returns npos, npos + 1 wraps to 0, and the compared text is empty.
        EXPECT_EQ(printed.substr(0, printed.find('\n') + 1), c.line) << c.name;
        EXPECT_EQ(box_texts().size(), boxes_before + (c.box ? 1 : 0)) << c.name;
    }
}

TEST_F(PictureSlots, Tim2RegionsAndFilters) {
    // 300 x 200: two columns, one row; tile 1 holds 44 x 200 pixels.
    picture(31000, vt_tools::encode_tim2(halves(300, 200, {255, 0, 0, 255}, {0, 0, 255, 128}), 3));
    // The negative filter is passed to show that TIM2 pixels ignore filters: red still reads B 0,
    // G 0, R 255.
    gfx_load_picture_filtered(1, 31000, kFilterNegative);
    const TileSet& p = g_picture_slots[1].pending;
    EXPECT_EQ(p.cols, 2);
    EXPECT_EQ(p.rows, 1);
    EXPECT_EQ(p.tiles[2], nullptr);
    EXPECT_EQ(texel(p.tiles[0], 0, 0), (std::array<int, 4>{0, 0, 255, 255})) << "TIM2 keeps its colours under a filter";
    // Tile 1 covers x 256..299, so its column 43 is image x 299, in the half-transparent blue
    // right half.
    EXPECT_EQ(texel(p.tiles[1], 43, 199), (std::array<int, 4>{255, 0, 0, 128}));
    // Column 44 and row 200 both lie past the picture's edge in tile 1 and read as transparent
    // zero.
    EXPECT_EQ(texel(p.tiles[1], 44, 0), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(texel(p.tiles[1], 0, 200), (std::array<int, 4>{0, 0, 0, 0}));
    // TX through the filters: white turns grey 254; sepia of black; negative.
    picture(31001, vt_tools::encode_tx(solid(8, 8, {255, 255, 255, 200}), 3));
    picture(31002, vt_tools::encode_tx(solid(8, 8, {0, 0, 0, 255}), 1));
    picture(31003, vt_tools::encode_tx(solid(8, 8, {10, 20, 30, 77}), 4));
    gfx_load_picture_filtered(2, 31001, kFilterGrey);
    // The kind-3 white picture with alpha 200 comes out opaque, grey 254.
    EXPECT_EQ(texel(g_picture_slots[2].pending.tiles[0], 3, 3), (std::array<int, 4>{254, 254, 254, 255}));
    gfx_load_picture_filtered(2, 31002, kFilterSepia);
    EXPECT_EQ(texel(g_picture_slots[2].pending.tiles[0], 3, 3), (std::array<int, 4>{0, 0, 30, 255}));
    gfx_load_picture_filtered(2, 31003, kFilterNegative);
    // Negative subtracts each colour channel from 255 (255 - 10 = 245) and keeps alpha 77. Each
    // load into slot 2 replaces its pending set.
    EXPECT_EQ(texel(g_picture_slots[2].pending.tiles[0], 3, 3), (std::array<int, 4>{225, 235, 245, 77}));
    gfx_load_picture_filtered(2, 31003, kFilterNone);
    EXPECT_EQ(texel(g_picture_slots[2].pending.tiles[0], 3, 3), (std::array<int, 4>{30, 20, 10, 77}));
}

TEST_F(PictureSlots, PicturesWithNoPixelConversionCreateTilesAndCountAsLoaded) {
    std::vector<u8> kind2(16, 0);
    kind2[0] = 'T';
    kind2[1] = 'X';
    // Byte 2 is 2, matching the two pending columns checked below.
    kind2[2] = 2;
    kind2[4] = 1;
    kind2[6] = 2;
    // TIM2 of an image type the loader does not convert: 300 x 30, two tiles; the
    // pixels are cut off, which does not matter when none is read.
    std::vector<u8> tim2 = vt_tools::encode_tim2(solid(300, 30, {1, 2, 3, 255}), 3);
    // Byte 35 is set to the image type the printed line names, and resize(64) cuts off the pixel
    // data.
    tim2[35] = 4;
    tim2.resize(64);
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        const char* printed;
    } cases[] = {
        {"TX kind 2", kind2, "VIS00001 TX pixel kind 2 is not converted: the picture loads empty\n"},
        {"TIM2 type 4", tim2, "VIS00001 TIM2 image type 4 is not converted: the picture loads with no pixels\n"},
    };
    // An animation file for picture 1 exists, so each load is expected to attach animation data to
    // slot 3.
    write("data/ANM/ANM00001.BIN", vt_tools::encode_anim(vt_tools::AnimFile{}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The gallery is cleared for each case, so bit 0 proves that this case itself counted as
        // loaded.
        std::memset(g_system_record.gallery_seen, 0, sizeof g_system_record.gallery_seen);
        picture(1, c.bytes);
        testing::internal::CaptureStdout();
        gfx_load_picture(3, 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_TRUE(box_texts().empty());
        EXPECT_EQ(g_picture_slots[3].pending.cols, 2);
        ASSERT_NE(g_picture_slots[3].pending.tiles[1], nullptr);
        // Tile 1 exists but holds only transparent zero texels, because no pixels were converted.
        EXPECT_EQ(texel(g_picture_slots[3].pending.tiles[1], 5, 5), (std::array<int, 4>{0, 0, 0, 0}));
        EXPECT_NE(g_anim_data[3], nullptr);
        EXPECT_TRUE(gallery_bit(0));
        // Releasing the slot must drop both the pending tiles and the slot's animation.
        gfx_release_picture_slot(3);
        EXPECT_EQ(g_picture_slots[3].pending.tiles[1], nullptr);
        EXPECT_EQ(g_anim_data[3], nullptr);
    }
}

TEST_F(PictureSlots, TextureFailureLeavesNoHalfPicture) {
    picture(40, vt_tools::encode_tx(solid(600, 300, {1, 2, 3, 255}), 4));
    HeadlessDeviceConfig config;
    // One texture creation is made to fail. Afterwards every pending tile is null and the gallery
    // entry stays unset.
    config.texture_create_failures = 1;
    headless_configure_device(config);
    testing::internal::CaptureStdout();
    gfx_load_picture(4, 40);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "VIS00040 テクスチャが確保できません。\n");
    for (PlatTexture* tile : g_picture_slots[4].pending.tiles) EXPECT_EQ(tile, nullptr);
    EXPECT_FALSE(gallery_bit(38)) << "picture 40 is gallery entry 38";
    // The next load works again.
    gfx_load_picture(4, 40);
    EXPECT_NE(g_picture_slots[4].pending.tiles[5], nullptr);
    EXPECT_TRUE(gallery_bit(38));
}

TEST_F(PictureSlots, MaskCopyAndAlphaOffsets) {
    vt_tools::RgbaImage image = halves(640, 480, {10, 20, 30, 100}, {40, 50, 60, 200});
    // A kind-1 TX picture of 640 x 480 is exactly kMaskPictureBytes long, the size that slot 15
    // copies.
    std::vector<u8> tx = vt_tools::encode_tx(image, 1);
    ASSERT_EQ(tx.size(), kMaskPictureBytes);
    picture(60001, tx);
    gfx_load_picture(15, 60001);
    EXPECT_EQ(g_mask_picture_copy_bytes, kMaskPictureBytes);
    EXPECT_EQ(0, std::memcmp(g_mask_picture_copy, tx.data(), tx.size()));
    gfx_flip_picture_slot(15);
    PlatTexture* t0 = g_picture_slots[15].shown.tiles[0];
    PlatTexture* t5 = g_picture_slots[15].shown.tiles[5];
    // Every case fits alpha = source alpha + offset, clamped to 0..255. For example, at -150 the
    // left alpha of 100 gives 0 and the right alpha of 200 gives 50.
    struct Case { int offset; int left_alpha, right_alpha; };
    for (Case c : {Case{-255, 0, 0}, Case{255, 255, 255}, Case{-150, 0, 50}, Case{0, 100, 200}}) {
        // The results are read through t0 and t5, taken before the uploads, so the re-upload
        // writes into the existing shown textures.
        gfx_upload_picture_alpha_offset(15, c.offset, g_mask_picture_copy);
        // Tile 0 lies in the left half (x below 320) and tile 5 in the right. The colours stay as
        // stored; only alpha changes.
        EXPECT_EQ(texel(t0, 0, 0), (std::array<int, 4>{30, 20, 10, c.left_alpha})) << c.offset;
        EXPECT_EQ(texel(t5, 0, 0), (std::array<int, 4>{60, 50, 40, c.right_alpha})) << c.offset;
    }
    // A small picture in slot 15 is kept only as far as it goes, and never re-uploaded.
    std::vector<u8> small = vt_tools::encode_tx(solid(8, 8, {1, 1, 1, 1}), 1);
    picture(60002, small);
    gfx_load_picture(15, 60002);
    // The copy now has the small picture's size, and that short copy is what the re-upload below
    // refuses.
    EXPECT_EQ(g_mask_picture_copy_bytes, small.size());
    // A mask transition asks for the re-upload every frame: the refusal is said once.
    testing::internal::CaptureStdout();
    for (int frame = 0; frame < 3; ++frame) gfx_upload_picture_alpha_offset(15, 255, g_mask_picture_copy);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "VIS60002 画像形式が違います: the mask transition needs a kind-1 TX picture of 3 x 2 tiles\n");
    // The last successful upload used offset 0, so an alpha of 100 shows the refused uploads wrote
    // nothing.
    EXPECT_EQ(texel(t0, 0, 0), (std::array<int, 4>{30, 20, 10, 100})) << "the shown picture is untouched";
    // The filtered loader keeps no copy.
    gfx_load_picture_filtered(15, 60001, kFilterNone);
    // The copy size is unchanged after a filtered load of the full-size picture.
    EXPECT_EQ(g_mask_picture_copy_bytes, small.size());
}

namespace {

class PictureSlots4444 : public PictureSlots {
protected:
    // Only A4R4G4B4 is offered, so picture tiles have to use that format.
    HeadlessDeviceConfig device_config() override {
        HeadlessDeviceConfig config;
        config.texture_formats = {PLAT_FMT_A4R4G4B4};
        return config;
    }
};

}  // namespace

TEST_F(PictureSlots4444, PixelsArePackedIntoFourBits) {
    ASSERT_EQ(g_picture_texture_format, PLAT_FMT_A4R4G4B4);
    // Each channel keeps its high nibble: R 0x12 gives 1, G 0x34 gives 3, B 0x56 gives 5 and A
    // 0x78 gives 7. Together they make the 16-bit texel 0x7135.
    picture(50, vt_tools::encode_tx(solid(4, 4, {0x12, 0x34, 0x56, 0x78}), 4));
    gfx_load_picture(4, 50);
    PlatLockedRect locked;
    ASSERT_TRUE(plat_texture_lock(g_picture_slots[4].pending.tiles[0], 0, &locked));
    const u8* p = static_cast<const u8*>(locked.bits);
    EXPECT_EQ(p[0], 0x35);  // G high nibble, B low nibble
    EXPECT_EQ(p[1], 0x71);  // A high nibble, R low nibble
    plat_texture_unlock(g_picture_slots[4].pending.tiles[0], 0);
}
