// TIM2 pictures: every upload region of an accepted picture converts into both tile
// formats without reading past the file.
#include <vector>

#include "gfx/gfx_picture_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    if (size > 2u << 20) return -1;
    std::vector<u8> bytes(data, data + size);
    Tim2Picture picture;
    if (gfx_parse_tim2(bytes.data(), static_cast<u32>(bytes.size()), &picture) != PictureError::none) return 0;
    std::vector<u8> texels(kTilePixels * 4);
    const TexelTarget wide{texels.data(), kTileSide * 4, TexelFormat::a8r8g8b8};
    const TexelTarget narrow{texels.data(), kTileSide * 2, TexelFormat::a4r4g4b4};
    for (int tile = 0; tile < kMaxTiles; ++tile) {
        const Tim2Region region = gfx_tim2_region(tile, picture.width, picture.height);
        if (!region.taken) continue;
        gfx_convert_tim2_region(picture, region, wide);
        gfx_convert_tim2_region(picture, region, narrow);
    }
    return 0;
}
