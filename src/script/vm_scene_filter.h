// The colour filter for the next character or background picture.
#pragma once

#include "plat_types.h"

extern u8 g_colour_filter;  // a ColourFilter value
