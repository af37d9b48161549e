// The background on picture slot 4 and sprite 654, and its transitions.
#pragma once

#include "plat_types.h"

constexpr int kSceneClearSprite = 607;  // the scene-clear box over the stage

// The body of the background commands: empties the character slots, reads the
// picture and the transition tail, loads the picture with filter unless it is
// already shown so, and returns when the transition has ended.
void vm_change_background(u8 filter);
// Starts the transition of a background selector on sprite 654; false for a cut
// (any selector outside the table), which starts nothing.
bool vm_start_background_transition(u16 selector, int ms);
