// The demo game's pictures, drawn by code: the opening logo, the three system
// sheets, a background and an animated character with its ANM file.
#pragma once

#include <string>
#include <vector>

#include "vt_pack.h"
#include "vt_picture.h"

namespace vt_tools {

// A file written into the content folder as it stands (path relative to it).
struct LooseFile {
    std::string path;
    std::vector<u8> data;
};

constexpr int kDemoBackgroundTx = 300;    // 640 x 480 TX kind 4
constexpr int kDemoBackgroundTim2 = 301;  // 640 x 480 TIM2, 8-bit
constexpr int kDemoCharacter = 400;       // 3 x 2 TX kind 4 with ANM 400 (blink and mouth)

// The demo pictures as picture entries (type 1) and the ANM files as loose files.
void demo_pictures(std::vector<PackEntry>& entries, std::vector<LooseFile>& loose);

// The images themselves, for tests and for looking at.
RgbaImage demo_logo_image();
RgbaImage demo_interface_sheet_image();
RgbaImage demo_character_image();

}  // namespace vt_tools
