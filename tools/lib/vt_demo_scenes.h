// The demo story's backgrounds and event pictures (640 x 480, opaque), drawn by
// code, and the screen-effect overlays and the scene-clear cover.
#pragma once

#include <vector>

#include "vt_demo_pictures.h"
#include "vt_picture.h"

namespace vt_tools {

// Backgrounds, outside the gallery's numbers.
constexpr int kBgTown = 1001;        // the harbour town on a summer afternoon
constexpr int kBgLighthouseIn = 1002; // inside the old lighthouse
constexpr int kBgNightBeach = 1003;  // the beach under the moon
constexpr int kBgShrine = 1004;      // the shrine in the woods
constexpr int kBgShop = 1005;        // the second-hand shop
constexpr int kBgLighthouseOut = 1006; // the lighthouse at dusk
constexpr int kBgStorm = 1007;       // the lighthouse stair, the storm at its window
constexpr int kBgBeachDay = 1008;    // the beach by day, the fishermen's hut
constexpr int kBgLampRoom = 1009;    // the lamp room at the top: the great lens, the storm all round
constexpr int kBgCapeAutumn = 1010;  // the cape in autumn: the old lighthouse gone, the new small light
constexpr int kBgLighthouseDay = 1011; // the old lighthouse close by on a summer afternoon, its paint peeling
// Event pictures, shown in the story and in the gallery (gallery entries 0-3).
constexpr int kEventMusicBox = 1;
constexpr int kEventFestival = 2;
constexpr int kEventLanterns = 3;
constexpr int kEventYearLater = 4;   // the grass hill a year later, the new small light
constexpr int kEventCount = 4;

// Overlays the story uses (kind-1 TX, 3 x 2 tiles) and the cover 60029.
constexpr int kOverlayMemory = 60001;  // a white haze that opens from the centre (types 224/225, n = 2)
constexpr int kOverlayDusk = 60101;    // a dark-blue veil that comes down from the top (types 226/227, n = 2)
constexpr int kSceneCover = 60029;     // black, opaque everywhere: the scene-clear cover and overlay n = 30

RgbaImage demo_scene_image(int number);  // any background or event picture above
// The night beach without the festival's people, its shore at line shore, its
// moon left of the middle and its lighthouse dark (the music room's ground).
RgbaImage demo_quiet_night_beach(int shore);
std::vector<u8> demo_overlay(int number); // the TX bytes of an overlay

// Every background, event picture and overlay as picture entries.
void demo_scene_pictures(std::vector<PictureJob>& jobs);

}  // namespace vt_tools
