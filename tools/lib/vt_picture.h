// Picture encoders for content and test fixtures: RGBA pixels to TX (kinds 1, 3, 4)
// and TIM2 (types 2, 3, 5), and PNG reading.
#pragma once

#include <string>
#include <vector>

#include "plat_types.h"

namespace vt_tools {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<u8> rgba;  // width * height pixels of R, G, B, A, rows top to bottom
};

bool read_png(const std::string& path, RgbaImage& out, std::string& error);

// TX picture of the smallest tile grid that holds the image (at most 3 x 2 tiles);
// padding is transparent black. Kind 1 needs at most 256 distinct colours.
// Empty on failure (too large, too many colours, unknown kind).
std::vector<u8> encode_tx(const RgbaImage& image, int kind);
// TX picture with an explicit grid (cols x rows tiles), for fixtures of any shape.
std::vector<u8> encode_tx_grid(const RgbaImage& image, int kind, int cols, int rows);

// TIM2 file with one picture of image type 2 (RGB), 3 (RGBA) or 5 (8-bit indexed,
// colour table in CSM1 order). Empty on failure.
std::vector<u8> encode_tim2(const RgbaImage& image, int type);

}  // namespace vt_tools
