// The demo game's pictures, drawn by code: the system sheets, the front-end
// screens, the story's backgrounds, event pictures, overlays and characters,
// with the characters' ANM files.
#pragma once

#include <functional>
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

// Makes one picture entry; the makers below hand out jobs, run on a few threads.
using PictureJob = std::function<PackEntry()>;

// Every demo picture as a picture entry (type 1) and the ANM files as loose files.
void demo_pictures(std::vector<PackEntry>& entries, std::vector<LooseFile>& loose);

// Single pictures, for tests and for looking at.
RgbaImage demo_logo_image();
RgbaImage demo_interface_sheet_image();

}  // namespace vt_tools
