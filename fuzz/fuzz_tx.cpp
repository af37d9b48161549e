// TX pictures: a picture the parser accepts converts every tile, under every colour
// filter, without reading past its data.
#include <vector>

#include "gfx/gfx_picture_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    if (size > 2u << 20) return -1;
    std::vector<u8> bytes(data, data + size);  // exact size: a read past the end is caught
    TxPicture picture;
    if (gfx_parse_tx(bytes.data(), static_cast<u32>(bytes.size()), &picture) != PictureError::none) return 0;
    if (picture.kind == 2) return 0;  // converts nothing
    std::vector<u8> texels(kTilePixels * 4);
    const TexelTarget target{texels.data(), kTileSide * 4, TexelFormat::a8r8g8b8};
    const int tiles = picture.cols * picture.rows;
    const ColourFilter filter = static_cast<ColourFilter>(size % 4);
    for (int t = 0; t < tiles; ++t)
        gfx_convert_tx_tile(picture.tiles + t * picture.kind * kTilePixels, picture.kind, picture.palette, filter, target);
    return 0;
}
