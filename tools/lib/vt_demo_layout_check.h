// A content check of the demo build: every character picture a script shows
// is at least as wide as the layout it is shown in. A layout wider than the
// picture's tiles shows the tile the picture lacks, so the build refuses it.
#pragma once

#include <string>
#include <vector>

#include "vt_pack.h"

namespace vt_tools {

// Walks every script entry (type 0) for the character commands with constant
// operands and looks the pictures up among the picture entries (type 1).
// False with a message naming the script, the command and the picture.
bool check_character_layouts(const std::vector<PackEntry>& entries, std::string& error);

}  // namespace vt_tools
