// Whether a picture entry is one the picture loader can read at all.
#pragma once

#include <string>
#include <vector>

#include "plat_types.h"

// Empty when data (an LZS block is looked at as what it decodes to) starts as a
// TX or TIM2 picture, else what it seems to be instead, for a packing warning.
std::string vt_picture_format_problem(const std::vector<u8>& data);
