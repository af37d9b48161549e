// TX and TIM2 decoding into tile texels, with the colour filters.
#include "gfx/gfx_picture_formats.h"

#include <algorithm>
#include <cstring>

namespace {

// Little-endian reads: bytes 0x34, 0x12 give 0x1234.
u16 read_u16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }
u32 read_u32(const u8* p) { return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 | static_cast<u32>(p[3]) << 24; }

}  // namespace

PictureError gfx_parse_tx(const u8* data, u32 size, TxPicture* out) {
    if (data == nullptr || size < 2 || data[0] != 'T' || data[1] != 'X') return PictureError::unknown_format;
    if (size < kTxHeaderBytes) return PictureError::truncated;
    // The fields are read as signed, so a stored 0x8000 or more becomes negative and fails the
    // range check below instead of passing as a large count.
    int cols = static_cast<s16>(read_u16(data + 2));
    int rows = static_cast<s16>(read_u16(data + 4));
    int kind = static_cast<s8>(data[6]);
    if (cols < 1 || cols > kMaxTileCols || rows < 1 || rows > kMaxTileRows) return PictureError::bad_header;
    if (kind < 1 || kind > 4) return PictureError::bad_header;
    // After the 16-byte header come every tile's pixels in row order, then the 1024-byte palette
    // for kind 1. A 3 x 2 kind-1 picture needs 16 + 6 * 65,536 + 1,024 = 394,256 bytes.
    u64 tiles_bytes = static_cast<u64>(cols) * static_cast<u64>(rows) * kTilePixels;
    u64 needed = kTxHeaderBytes;
    if (kind != 2) needed += tiles_bytes * static_cast<u64>(kind);  // kind 2 converts nothing and reads nothing
    if (kind == kPixelIndexed) needed += kPaletteBytes;
    if (needed > size) return PictureError::truncated;
    out->cols = cols;
    out->rows = rows;
    out->kind = kind;
    out->tiles = data + kTxHeaderBytes;
    out->palette = kind == kPixelIndexed ? data + kTxHeaderBytes + tiles_bytes : nullptr;
    return PictureError::none;
}

PictureError gfx_parse_tim2(const u8* data, u32 size, Tim2Picture* out) {
    if (data == nullptr || size < 2 || data[0] != 'T' || data[1] != 'I') return PictureError::unknown_format;
    if (size < kTim2PixelsOffset) return PictureError::truncated;
    // These are fixed header offsets: image byte size at 24, image type at 35, and width and
    // height at 36 and 38. Pixels start at byte 64, and a colour table follows image_size bytes
    // after them.
    u32 image_size = read_u32(data + 24);
    int type = data[35];
    int width = read_u16(data + 36);
    int height = read_u16(data + 38);
    // Another image type still makes its tiles, but nothing of its pixels is read.
    int kind = type == 5 ? kPixelIndexed : type == 2 ? kPixelRgb : type == 3 ? kPixelRgba : 0;
    if (width > kMaxPictureWidth || height > kMaxPictureHeight) return PictureError::bad_header;
    if (kind != 0) {
        u64 pixel_bytes = static_cast<u64>(width) * static_cast<u64>(height) * static_cast<u64>(kind);
        // The pixels must fit inside the declared image size. For example, 640 x 480 type 3 needs
        // 1,228,800 bytes of it.
        if (pixel_bytes > image_size) return PictureError::truncated;
        u64 needed = kTim2PixelsOffset + static_cast<u64>(image_size);
        if (kind == kPixelIndexed) needed += kPaletteBytes;
        if (needed > size) return PictureError::truncated;
    }
    out->width = width;
    out->height = height;
    out->kind = kind;
    out->image_type = type;
    out->pixels = kind != 0 ? data + kTim2PixelsOffset : nullptr;
    out->colour_table = kind == kPixelIndexed ? data + kTim2PixelsOffset + image_size : nullptr;
    return PictureError::none;
}

// Rounds up to whole tiles: width 640 gives 639 / 256 + 1 = 3 columns.
int gfx_tim2_cols(int width) { return (width - 1) / kTileSide + 1; }
int gfx_tim2_rows(int height) { return (height - 1) / kTileSide + 1; }

Tim2Region gfx_tim2_region(int tile_index, int width, int height) {
    int col = tile_index % kMaxTileCols, row = tile_index / kMaxTileCols;
    Tim2Region r{};
    // A tile is taken only if its column starts inside the width and, for the second row, the
    // height passes 256. For 640 x 480, index 4 (row 1, col 1) gets x0 256, y0 256, w 256, h 224,
    // and index 5 gets w 128.
    r.taken = tile_index >= 0 && tile_index < kMaxTiles && width > col * kTileSide && (row == 0 || height > kTileSide);
    if (!r.taken) return r;
    r.x0 = col * kTileSide;
    r.y0 = row * kTileSide;
    r.w = std::min(width - r.x0, kTileSide);
    r.h = row == 0 ? std::min(height, kTileSide) : std::min(height - kTileSide, kTileSide);
    return r;
}

int gfx_tim2_csm1_entry(int index) {
    // Index 8 maps to 16, 17 maps to 9 and 40 maps to 48. Entries 0-7 and 24-31 of each block of
    // 32 stay put.
    int m = index % 32;
    if (m >= 8 && m <= 15) return index + 8;
    if (m >= 16 && m <= 23) return index - 8;
    return index;
}

void gfx_apply_colour_filter(ColourFilter filter, u16* red, u16* green, u16* blue) {
    // Each channel's weighted part is divided on its own, so truncation happens three times; pure
    // red 255 gives 76.
    auto luma = [&] { return *red * 299 / 1000 + *green * 587 / 1000 + *blue * 114 / 1000; };
    switch (filter) {
    case kFilterGrey: {
        int y = std::min(luma(), 255);
        *red = *green = *blue = static_cast<u16>(y);
        break;
    }
    case kFilterSepia: {
        // Sepia raises the grey value by 30 in red and lowers it by 30 in blue, capping red at 255
        // and flooring blue at 0.
        int y = luma();
        *red = static_cast<u16>(std::min(y + 30, 255));
        *green = static_cast<u16>(std::min(y, 255));
        *blue = static_cast<u16>(std::min(y < 30 ? 0 : y - 30, 255));
        break;
    }
    case kFilterNegative:
        *red = static_cast<u16>(255 - *red);
        *green = static_cast<u16>(255 - *green);
        *blue = static_cast<u16>(255 - *blue);
        break;
    default:
        break;
    }
}

void gfx_put_texel(const TexelTarget& target, int x, int y, u8 b, u8 g, u8 r, u8 a) {
    // There is no bounds check, so x and y must lie in 0-255 and pitch must be the lock's pitch.
    u8* row = target.bits + static_cast<std::ptrdiff_t>(y) * target.pitch;
    if (target.format == TexelFormat::a8r8g8b8) {
        u8* p = row + x * 4;
        p[0] = b;
        p[1] = g;
        p[2] = r;
        p[3] = a;
    } else if (target.format == TexelFormat::a4r4g4b4) {
        u8* p = row + x * 2;
        // The 16-bit format keeps each channel's high nibble, packed as bytes (G|B) and (A|R).
        // With r 0xAB and a 0xFF, the second byte is 0xFA.
        p[0] = static_cast<u8>((g & 0xF0) | b >> 4);
        p[1] = static_cast<u8>((a & 0xF0) | r >> 4);
    }
}

namespace {

void put_filtered(const TexelTarget& target, int x, int y, u8 b, u8 g, u8 r, u8 a, ColourFilter filter) {
    if (filter == kFilterNone) {
        gfx_put_texel(target, x, y, b, g, r, a);
        return;
    }
    // Filters change only the colour; alpha passes through as it was.
    u16 rr = r, gg = g, bb = b;
    gfx_apply_colour_filter(filter, &rr, &gg, &bb);
    gfx_put_texel(target, x, y, static_cast<u8>(bb), static_cast<u8>(gg), static_cast<u8>(rr), a);
}

}  // namespace

void gfx_convert_tx_tile(const u8* tile, int kind, const u8* palette, ColourFilter filter, const TexelTarget& target) {
    if (target.format == TexelFormat::other) return;
    // Kind 2, or any other unsupported kind, writes nothing, so the tile stays as the caller
    // cleared it.
    if (kind != kPixelIndexed && kind != kPixelRgb && kind != kPixelRgba) return;
    if (kind == kPixelIndexed && palette == nullptr) return;
    for (int y = 0; y < kTileSide; ++y) {
        // Source rows are 256 pixels of kind bytes each, stored B, G, R (then A). Palette entries
        // use the same B, G, R, A order.
        const u8* src = tile + static_cast<size_t>(y) * kTileSide * static_cast<size_t>(kind);
        for (int x = 0; x < kTileSide; ++x) {
            if (kind == kPixelRgba) {
                const u8* s = src + x * 4;
                put_filtered(target, x, y, s[0], s[1], s[2], s[3], filter);
            } else if (kind == kPixelRgb) {
                const u8* s = src + x * 3;
                put_filtered(target, x, y, s[0], s[1], s[2], 255, filter);
            } else {
                const u8* p = palette + src[x] * 4;
                put_filtered(target, x, y, p[0], p[1], p[2], p[3], filter);
            }
        }
    }
}

void gfx_convert_tim2_region(const Tim2Picture& picture, const Tim2Region& region, const TexelTarget& target) {
    // Anything not written, here or outside the w x h region, keeps its cleared contents.
    if (!region.taken || target.format == TexelFormat::other || picture.kind == 0) return;
    const int kind = picture.kind;
    const int w = std::min(region.w, kTileSide), h = std::min(region.h, kTileSide);
    for (int y = 0; y < h; ++y) {
        // TIM2 rows span the whole picture width, so the offset is (row * width + x0) pixels times
        // kind. The source order is R, G, B (then A), swapped to B, G, R below.
        const u8* src = picture.pixels + (static_cast<size_t>(region.y0 + y) * static_cast<size_t>(picture.width) +
                                          static_cast<size_t>(region.x0)) * static_cast<size_t>(kind);
        for (int x = 0; x < w; ++x) {
            const u8* s = src + x * kind;
            if (kind == kPixelRgba) {
                gfx_put_texel(target, x, y, s[2], s[1], s[0], s[3]);
            } else if (kind == kPixelRgb) {
                gfx_put_texel(target, x, y, s[2], s[1], s[0], 255);
            } else {
                // The pixel index is remapped through CSM1 before the four-byte table lookup.
                const u8* p = picture.colour_table + gfx_tim2_csm1_entry(s[0]) * 4;
                gfx_put_texel(target, x, y, p[2], p[1], p[0], p[3]);
            }
        }
    }
}

void gfx_clear_tile(const TexelTarget& target) {
    // Only the 256 texels of each row are zeroed (1,024 or 512 bytes), leaving pitch padding
    // untouched. An other format clears nothing.
    int row_bytes = target.format == TexelFormat::a8r8g8b8 ? kTileSide * 4 : target.format == TexelFormat::a4r4g4b4 ? kTileSide * 2 : 0;
    for (int y = 0; y < kTileSide && row_bytes > 0; ++y)
        std::memset(target.bits + static_cast<std::ptrdiff_t>(y) * target.pitch, 0, static_cast<size_t>(row_bytes));
}
