// The demo game's sounds, generated: a looping chord progression (BGM 1), a
// chime (sound effect 1) and a voice-like line (voice 1), as Ogg Vorbis files.
#pragma once

#include <string>
#include <vector>

#include "plat_types.h"

std::vector<u8> vt_demo_bgm();    // 8 s, 44,100 Hz stereo; loops cleanly (whole bars)
std::vector<u8> vt_demo_se();     // 0.4 s, 22,050 Hz mono
std::vector<u8> vt_demo_voice();  // 1.2 s, 22,050 Hz mono

// Writes BGM/BGM00001.OGG, _SE/_SE00001.OGG and VCE/VCE00001.OGG under the data
// folder (created as needed). False with error set when a write fails.
bool vt_write_demo_sounds(const std::string& data_folder, std::string& error);
