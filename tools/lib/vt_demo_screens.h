// The front-end screens' pictures: the opening logo, the title, the save/load
// background, the gallery and the music room.
#pragma once

#include <vector>

#include "vt_demo_pictures.h"
#include "vt_picture.h"

namespace vt_tools {

RgbaImage demo_logo_image();          // 30010
RgbaImage demo_title_picture(bool menu);  // 30006 (menu false) and 30007 (true)
RgbaImage demo_title_item_sheet();    // 30008, 460 x 210
RgbaImage demo_gallery_sheet();       // 30024, 512 x 491
RgbaImage demo_thumbnail_sheet(int number);  // 30025-30031, 450 x 476
RgbaImage demo_music_strip();         // 30021, 640 x 420

// The music room's track titles, track 0-16 (the room plays BGM [4, 2, 7, 1, ...]).
const char* demo_track_title(int track);

void demo_screen_pictures(std::vector<PictureJob>& jobs);

}  // namespace vt_tools
