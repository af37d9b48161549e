// What the headless backend holds that outlives a run, for the tests' check
// between tests. Nothing in the game includes this header.
#pragma once

#include <vector>

#include "plat_types.h"

// The configured frame limit (0: none).
u32 headless_frame_limit();
// The ids of the window timers set now.
std::vector<u32> headless_window_timers();
