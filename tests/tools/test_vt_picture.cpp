// The picture tool's PNG reading and its size limits.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"
#include "vt_picture.h"

TEST(VtPicture, ReadsPngAndRefusesOversizedPictures) {
    const std::string path = fresh_temp_file("vt_picture", ".png").string();
    // Four RGBA pixels with alpha values of 255, 128, 0 and 40, so any change to colour or alpha
    // on reading makes the memcmp below fail.
    u8 pixels[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40};
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = 2;
    png.height = 2;
    png.format = PNG_FORMAT_RGBA;
    // A row stride of 0 lets libpng derive the stride from the width.
    ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, pixels, 0, nullptr));
    vt_tools::RgbaImage image;
    std::string error;
    ASSERT_TRUE(vt_tools::read_png(path, image, error)) << error;
    std::filesystem::remove(path);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(0, std::memcmp(image.rgba.data(), pixels, sizeof pixels));
    // The file was removed at the line above, so reading it again must fail.
    EXPECT_FALSE(vt_tools::read_png(path, image, error));

    vt_tools::RgbaImage wide;
    // One column wider than 768. The encoders refuse a picture by returning an empty vector.
    wide.width = 769;
    wide.height = 1;
    wide.rgba.assign(769 * 4, 0);
    EXPECT_TRUE(vt_tools::encode_tx(wide, 4).empty());
    vt_tools::RgbaImage colourful;
    colourful.width = 257;
    colourful.height = 1;
    // The green byte carries i >> 8, so pixel 256 differs from pixel 0 and the row holds 257
    // distinct colours.
    for (int i = 0; i < 257; ++i) colourful.rgba.insert(colourful.rgba.end(), {static_cast<u8>(i), static_cast<u8>(i >> 8), 0, 255});
    EXPECT_TRUE(vt_tools::encode_tx(colourful, 1).empty());
    // With 257 colours, encode_tx with 1 and encode_tim2 with 5 refuse the picture, while
    // encode_tim2 with 3 accepts it.
    EXPECT_TRUE(vt_tools::encode_tim2(colourful, 5).empty());
    EXPECT_FALSE(vt_tools::encode_tim2(colourful, 3).empty());
}
