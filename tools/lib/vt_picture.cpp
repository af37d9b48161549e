// TX and TIM2 encoders and the PNG reader.
#include "vt_picture.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <map>

namespace vt_tools {

namespace {

// Little-endian stores into bytes that out already holds; they never grow the vector.
void put_u16(std::vector<u8>& out, size_t at, u32 v) {
    out[at] = static_cast<u8>(v);
    out[at + 1] = static_cast<u8>(v >> 8);
}
void put_u32(std::vector<u8>& out, size_t at, u32 v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<u8>(v >> (8 * i));
}

// Packs a pixel with R in the low byte up to A in the high byte; coordinates past the image give
// 0, so a padded grid reads as transparent black.
u32 pixel_at(const RgbaImage& image, int x, int y) {
    if (x >= image.width || y >= image.height) return 0;  // padding: transparent black
    const u8* p = &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 | static_cast<u32>(p[3]) << 24;
}

// Palette of distinct RGBA colours (at most 256), in first-seen order.
bool build_palette(const RgbaImage& image, int pad_w, int pad_h, std::vector<u32>& palette, std::map<u32, int>& index) {
    // Walks the padded area rather than the image alone, so padding adds transparent black to the
    // palette whenever the image does not fill the grid; fails at the 257th distinct colour.
    for (int y = 0; y < pad_h; ++y)
        for (int x = 0; x < pad_w; ++x) {
            u32 c = pixel_at(image, x, y);
            if (index.count(c) != 0) continue;
            if (palette.size() == 256) return false;
            index[c] = static_cast<int>(palette.size());
            palette.push_back(c);
        }
    return true;
}

// Within each block of 32 entries, entries 8-15 and 16-23 trade places: index 9 goes to slot 17,
// 17 goes to 9 and 40 goes to 48, while 0-7 and 24-31 stay put.
int csm1_slot(int i) {
    int m = i % 32;
    if (m >= 8 && m <= 15) return i + 8;
    if (m >= 16 && m <= 23) return i - 8;
    return i;
}

}  // namespace

bool read_png(const std::string& path, RgbaImage& out, std::string& error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        error = png.message;
        return false;
    }
    // Setting the format before finishing the read makes libpng convert any PNG colour type to
    // 8-bit RGBA.
    png.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(png.width);
    out.height = static_cast<int>(png.height);
    out.rgba.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, out.rgba.data(), 0, nullptr)) {
        error = png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

// After a 16-byte header ("TX", cols, rows, kind), the output holds 256 x 256 tiles: tile rows top
// to bottom, tiles left to right, each tile's pixels row by row, and for kind 1 a 1,024-byte
// palette at the end.
std::vector<u8> encode_tx_grid(const RgbaImage& image, int kind, int cols, int rows) {
    if (kind != 1 && kind != 3 && kind != 4) return {};
    if (cols < 1 || cols > 3 || rows < 1 || rows > 2) return {};
    const int side = 256;
    const size_t tile_bytes = static_cast<size_t>(side) * side * static_cast<size_t>(kind);
    const size_t tiles = static_cast<size_t>(cols) * static_cast<size_t>(rows);
    // Kind is also the number of bytes per pixel: a 2 x 1 grid of kind 4 takes 16 + 2 x 65,536 x 4
    // = 524,304 bytes.
    std::vector<u8> out(16 + tiles * tile_bytes + (kind == 1 ? 1024 : 0), 0);
    out[0] = 'T';
    out[1] = 'X';
    put_u16(out, 2, static_cast<u32>(cols));
    put_u16(out, 4, static_cast<u32>(rows));
    out[6] = static_cast<u8>(kind);
    std::vector<u32> palette;
    std::map<u32, int> index;
    if (kind == 1 && !build_palette(image, cols * side, rows * side, palette, index)) return {};
    size_t at = 16;
    for (int tr = 0; tr < rows; ++tr)
        for (int tc = 0; tc < cols; ++tc)
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    u32 c = pixel_at(image, tc * side + x, tr * side + y);
                    u8 r = static_cast<u8>(c), g = static_cast<u8>(c >> 8), b = static_cast<u8>(c >> 16), a = static_cast<u8>(c >> 24);
                    if (kind == 1) {
                        // Every colour met here is in index, because build_palette walked the same
                        // padded area.
                        out[at++] = static_cast<u8>(index[c]);
                    } else {
                        out[at++] = b;
                        out[at++] = g;
                        out[at++] = r;
                        if (kind == 4) out[at++] = a;
                    }
                }
    if (kind == 1)
        for (size_t i = 0; i < palette.size(); ++i) {
            u32 c = palette[i];
            out[at + i * 4 + 0] = static_cast<u8>(c >> 16);  // B
            out[at + i * 4 + 1] = static_cast<u8>(c >> 8);   // G
            out[at + i * 4 + 2] = static_cast<u8>(c);        // R
            out[at + i * 4 + 3] = static_cast<u8>(c >> 24);  // A
        }
    return out;
}

std::vector<u8> encode_tx(const RgbaImage& image, int kind) {
    if (image.width < 1 || image.height < 1 || image.width > 768 || image.height > 512) return {};
    // Rounds each side up to whole tiles: a 300 x 200 image gives 2 x 1 tiles.
    return encode_tx_grid(image, kind, (image.width + 255) / 256, (image.height + 255) / 256);
}

// A 16-byte file header and one 48-byte picture header come first, so pixel data starts at 64,
// followed for type 5 by the colour table.
std::vector<u8> encode_tim2(const RgbaImage& image, int type) {
    int bpp = type == 2 ? 3 : type == 3 ? 4 : type == 5 ? 1 : 0;
    // Width and height go into 16-bit fields, hence the 65,535 limit; a 0 x 0 image passes and has
    // no pixel data.
    if (bpp == 0 || image.width < 0 || image.height < 0 || image.width > 65535 || image.height > 65535) return {};
    const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    const size_t image_size = pixels * static_cast<size_t>(bpp);
    const size_t clut_size = type == 5 ? 1024 : 0;
    std::vector<u8> out(16 + 48 + image_size + clut_size, 0);
    std::memcpy(out.data(), "TIM2", 4);
    out[4] = 4;                       // format revision
    put_u16(out, 6, 1);               // one picture
    put_u32(out, 16, static_cast<u32>(48 + image_size + clut_size));  // total size
    put_u32(out, 20, static_cast<u32>(clut_size));
    put_u32(out, 24, static_cast<u32>(image_size));
    put_u16(out, 28, 48);             // header size
    // Type 5 always declares 256 colour-table entries, however few colours the image has.
    put_u16(out, 30, type == 5 ? 256 : 0);
    out[33] = 1;                      // one mipmap level
    out[34] = type == 5 ? 0x03 : 0;   // colour table: 32-bit entries, CSM1
    out[35] = static_cast<u8>(type);
    put_u16(out, 36, static_cast<u32>(image.width));
    put_u16(out, 38, static_cast<u32>(image.height));
    std::vector<u32> palette;
    std::map<u32, int> index;
    if (type == 5 && !build_palette(image, image.width, image.height, palette, index)) return {};
    size_t at = 64;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            u32 c = pixel_at(image, x, y);
            if (type == 5) {
                out[at++] = static_cast<u8>(index[c]);
                continue;
            }
            // Types 2 and 3 keep R, G, B (then A) order, unlike the TX encoder's B, G, R.
            out[at++] = static_cast<u8>(c);
            out[at++] = static_cast<u8>(c >> 8);
            out[at++] = static_cast<u8>(c >> 16);
            if (type == 3) out[at++] = static_cast<u8>(c >> 24);
        }
    for (size_t i = 0; i < palette.size(); ++i) {
        // Each colour goes to its CSM1 slot in RGBA byte order; the table is 1,024 bytes whatever
        // the palette's size, so unused slots stay zero.
        size_t slot = static_cast<size_t>(csm1_slot(static_cast<int>(i)));
        for (int k = 0; k < 4; ++k) out[at + slot * 4 + static_cast<size_t>(k)] = static_cast<u8>(palette[i] >> (8 * k));
    }
    return out;
}

}  // namespace vt_tools
