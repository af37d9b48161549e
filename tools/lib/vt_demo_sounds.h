// The demo game's sounds, generated: music (a chord progression with a melody,
// in a different key and tempo for every track), sound effects and voice-like
// lines, as Ogg Vorbis files.
#pragma once

#include <string>
#include <vector>

#include "plat_types.h"

constexpr int kDemoBgmCount = 17;    // BGM 1-17: the music room's tracks (10 is the title music)
constexpr int kDemoSeCount = 2;      // sound effects 1 (chime) and 2 (low knock)
constexpr int kDemoVoiceCount = 3;   // voices 1-3

// BGM n (1-17): four bars that loop cleanly, 44,100 Hz stereo (BGM 1 and 10)
// or 22,050 Hz stereo (the others, to keep the demo small).
std::vector<u8> vt_demo_bgm(int number);
std::vector<u8> vt_demo_se(int number);     // 22,050 Hz mono, under half a second
std::vector<u8> vt_demo_voice(int number);  // 22,050 Hz mono, about a second

struct VtDemoSound {
    int type;    // 2 BGM, 7 sound effect, 8 voice
    int number;
    std::vector<u8> data;
};
// Every demo sound, BGM first.
std::vector<VtDemoSound> vt_demo_sounds();

// Writes every demo sound as a loose file under the data folder (BGM/BGM00001.OGG,
// _SE/_SE00001.OGG, VCE/VCE00001.OGG, ...). False with error set when a write fails.
bool vt_write_demo_sounds(const std::string& data_folder, std::string& error);
