// The content of the game's closing parts: the twelve slideshow pictures and
// the movie file (the particle sheet is drawn with the demo pictures).
#pragma once

#include <string>
#include <vector>

#include "vt_pack.h"
#include "vt_picture.h"

namespace vt_tools {

constexpr int kSlideshowFirstPicture = 30200;
constexpr int kSlideshowPictures = 12;

// Slideshow picture i (0-11): 640 x 480, opaque, one scene of the story remembered.
RgbaImage slideshow_image(int index);

// Adds pictures 30200-30211 to entries and writes MOV00001.MPG into
// the content folder; false with a message on failure.
bool ending_content(std::vector<PackEntry>& entries, const std::string& content_folder, std::string& error);

}  // namespace vt_tools
