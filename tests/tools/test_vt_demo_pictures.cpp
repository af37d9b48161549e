// The demo pictures decode as the game reads them and their ANM file fits the character.
#include <gtest/gtest.h>

#include "gfx/gfx_anims.h"
#include "gfx/gfx_picture_formats.h"
#include "vt_demo_pictures.h"

TEST(DemoPictures, EveryPictureAndAnimationIsAccepted) {
    std::vector<PackEntry> entries;
    std::vector<vt_tools::LooseFile> loose;
    vt_tools::demo_pictures(entries, loose);
    ASSERT_EQ(entries.size(), 7u);
    for (const PackEntry& e : entries) {
        ASSERT_GE(e.data.size(), 2u) << e.number;
        TxPicture tx{};
        Tim2Picture tim2{};
        PictureError error = e.data[1] == 'I' ? gfx_parse_tim2(e.data.data(), static_cast<u32>(e.data.size()), &tim2)
                                              : gfx_parse_tx(e.data.data(), static_cast<u32>(e.data.size()), &tx);
        EXPECT_EQ(error, PictureError::none) << e.number;
        if (e.number == 30001 || e.number == 30003 || e.number == vt_tools::kDemoCharacter) {
            EXPECT_EQ(tx.cols, 3) << e.number;
            EXPECT_EQ(tx.rows, 2) << e.number;
        }
    }
    ASSERT_EQ(loose.size(), 1u);
    EXPECT_EQ(loose[0].path, "data/ANM/ANM00400.BIN");
    EXPECT_TRUE(gfx_anim_data_valid(loose[0].data.data(), static_cast<u32>(loose[0].data.size())));
    EXPECT_EQ(gfx_anim_track_length(loose[0].data.data(), 0), 4);
    EXPECT_EQ(gfx_anim_track_length(loose[0].data.data(), 1), 4);
    // The logo is opaque.
    vt_tools::RgbaImage logo = vt_tools::demo_logo_image();
    for (size_t i = 3; i < logo.rgba.size(); i += 4) ASSERT_EQ(logo.rgba[i], 255);
}
