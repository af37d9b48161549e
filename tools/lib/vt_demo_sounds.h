// The demo game's sounds, generated: music (chords under a melody, each track in
// its own key, mode, tempo and tune), sound effects (some made to loop) and
// voices (formant-filtered pulses, one voice colour per speaker), as Ogg Vorbis.
#pragma once

#include <string>
#include <vector>

#include "plat_types.h"

constexpr int kDemoBgmCount = 17;    // BGM 1-17: the music room's tracks (10 the title, 17 the slideshow)
constexpr int kDemoSlideshowBgm = 17;
constexpr int kDemoSeCount = 7;      // sound effects 1-7 (kDemoSe* below)

constexpr int kDemoSeChime = 1;      // a shop-door chime
constexpr int kDemoSeKnock = 2;      // a low knock
constexpr int kDemoSeWaves = 3;      // waves, made to loop
constexpr int kDemoSeRain = 4;       // rain, made to loop
constexpr int kDemoSeMusicBox = 5;   // the music box's tune, about 4 s (the story waits on it)
constexpr int kDemoSeThunder = 6;    // thunder, about 2.5 s
constexpr int kDemoSeWind = 7;       // wind, made to loop

// Voices: speaker s (1 Mio, 2 Sota, 3 Toko, 4 the shopkeeper) has voices
// s * 100 + 1 ... s * 100 + kDemoVoicesPerSpeaker.
constexpr int kDemoVoiceSpeakers = 4;
constexpr int kDemoVoicesPerSpeaker = 40;

// BGM 1-16: four bars that loop cleanly, 44,100 Hz stereo (BGM 1 and 10) or
// 22,050 Hz stereo; BGM 17: about 260 s, 22,050 Hz mono, played once.
std::vector<u8> vt_demo_bgm(int number);
std::vector<u8> vt_demo_se(int number);     // 22,050 Hz mono
std::vector<u8> vt_demo_voice(int number);  // 22,050 Hz mono, 0.8-2.2 s; empty for an unknown number

struct VtDemoSound {
    int type;    // 2 BGM, 7 sound effect, 8 voice
    int number;
    std::vector<u8> data;
};
// Every demo sound, BGM first.
std::vector<VtDemoSound> vt_demo_sounds();

// Writes every demo sound as a loose file under the data folder (BGM/BGM00001.OGG,
// _SE/_SE00001.OGG, VCE/VCE00101.OGG, ...). False with error set when a write fails.
bool vt_write_demo_sounds(const std::string& data_folder, std::string& error);
