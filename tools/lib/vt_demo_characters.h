// The story's three characters, drawn by code: Mio (384 wide, animated: ANM
// data with a blink track and a mouth track), Sota (512 wide) and Toko (640 wide).
#pragma once

#include <vector>

#include "vt_demo_pictures.h"

namespace vt_tools {

constexpr int kCharMio = 2001;       // 3 x 2 tiles: body 384 x 480, eye and mouth frames beside it
constexpr int kCharMioSmile = 2002;  // the same layout, smiling
constexpr int kCharSota = 2101;      // 512 x 480
constexpr int kCharToko = 2201;      // 640 x 480, the figure in the middle

RgbaImage demo_character_picture(int number);
std::vector<u8> demo_character_anim(int number);  // ANM bytes of an animated character

void demo_character_pictures(std::vector<PictureJob>& jobs, std::vector<LooseFile>& loose);

}  // namespace vt_tools
