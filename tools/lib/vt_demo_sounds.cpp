// The demo game's generated sounds.
#include "vt_demo_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "plat_file.h"
#include "vt_ogg.h"

namespace {

double note_hz(double semitones_from_a4) { return 440.0 * std::pow(2.0, semitones_from_a4 / 12.0); }

// A soft organ-like timbre: the fundamental and two quiet harmonics.
double organ(double phase) { return std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase); }

// Four bars of I-vi-IV-V under a melody of quarter notes; transpose in semitones.
std::vector<u8> progression(int transpose, int bar_ms, int rate) {
    const int bar = rate * bar_ms / 1000;
    const int beat = bar / 4;
    const int chords[4][3] = {{-9, -5, -2}, {-12, -9, -5}, {-16, -12, -9}, {-14, -10, -7}};
    const int melody[16] = {3, 7, 10, 7, 0, 3, 7, 3, -4, 0, 3, 0, -2, 2, 5, 2};
    std::vector<float> pcm(static_cast<size_t>(4 * bar) * 2);
    for (int f = 0; f < 4 * bar; ++f) {
        const double t = static_cast<double>(f) / rate;
        const int* chord = chords[f / bar];
        double pad = 0;
        for (int i = 0; i < 3; ++i) pad += organ(2 * M_PI * note_hz(chord[i] + transpose) * t);
        const int in_beat = f % beat;
        const double env = std::min(1.0, in_beat / (rate * 0.007)) * std::exp(-3.0 * in_beat / beat);
        const double lead = env * std::sin(2 * M_PI * note_hz(melody[f / beat % 16] + transpose) * t);
        pcm[static_cast<size_t>(f) * 2] = static_cast<float>(0.08 * pad + 0.22 * lead);
        pcm[static_cast<size_t>(f) * 2 + 1] = static_cast<float>(0.10 * pad + 0.16 * lead);
    }
    return vt_ogg_encode(pcm, 2, rate, 0.3f);
}

// A struck tone: pitch, decay per second, length in seconds.
std::vector<float> strike(double hz, double decay, double seconds, int rate) {
    std::vector<float> pcm(static_cast<size_t>(seconds * rate));
    for (size_t f = 0; f < pcm.size(); ++f) {
        const double t = static_cast<double>(f) / rate;
        pcm[f] = static_cast<float>(0.45 * std::exp(-decay * t) * std::sin(2 * M_PI * hz * t));
    }
    return pcm;
}

}  // namespace

std::vector<u8> vt_demo_bgm(int number) {
    if (number == 1 || number == 10) return progression(number == 10 ? 3 : 0, 2000, 44100);
    // The other tracks: keys around the circle of fifths, tempos from 1.6 s to 2.4 s a bar.
    return progression((number * 7) % 12 - 6, 1600 + (number % 5) * 200, 22050);
}

std::vector<u8> vt_demo_se(int number) {
    const int rate = 22050;
    if (number == 2) return vt_ogg_encode(strike(110.0, 14.0, 0.3, rate), 1, rate, 0.3f);
    // A two-note chime.
    std::vector<float> pcm = strike(880.0, 9.0, 0.4, rate);
    std::vector<float> second = strike(1318.5, 9.0, 0.4 * 2 / 3, rate);
    for (size_t f = 0; f < second.size(); ++f) pcm[pcm.size() - second.size() + f] += second[f];
    return vt_ogg_encode(pcm, 1, rate, 0.3f);
}

std::vector<u8> vt_demo_voice(int number) {
    const int rate = 22050;
    const int syllables = 3 + number % 3;
    const int frames = rate * (6 + syllables) / 8;
    const int syllable = frames / syllables;
    const double base = 180.0 + 30.0 * number;
    std::vector<float> pcm(frames);
    double phase = 0;
    for (int f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / rate;
        phase += 2 * M_PI * (base + 40.0 * std::sin(2 * M_PI * 0.9 * t)) / rate;  // a speaking melody
        const double env = std::sin(M_PI * (f % syllable) / syllable);
        // A vowel-like colour: strong second and third harmonics.
        const double v = std::sin(phase) + 0.6 * std::sin(2 * phase) + 0.4 * std::sin(3 * phase);
        pcm[f] = static_cast<float>(0.25 * env * v);
    }
    return vt_ogg_encode(pcm, 1, rate, 0.3f);
}

std::vector<VtDemoSound> vt_demo_sounds() {
    std::vector<VtDemoSound> out;
    for (int n = 1; n <= kDemoBgmCount; ++n) out.push_back({2, n, vt_demo_bgm(n)});
    for (int n = 1; n <= kDemoSeCount; ++n) out.push_back({7, n, vt_demo_se(n)});
    for (int n = 1; n <= kDemoVoiceCount; ++n) out.push_back({8, n, vt_demo_voice(n)});
    return out;
}

bool vt_write_demo_sounds(const std::string& data_folder, std::string& error) {
    for (const VtDemoSound& sound : vt_demo_sounds()) {
        const char* pattern = sound.type == 2 ? "BGM/BGM%05d.OGG" : sound.type == 7 ? "_SE/_SE%05d.OGG" : "VCE/VCE%05d.OGG";
        char name[32];
        std::snprintf(name, sizeof name, pattern, sound.number);
        std::filesystem::path path = std::filesystem::path(data_folder) / name;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (sound.data.empty() || !plat_write_all(path.string(), sound.data.data(), sound.data.size())) {
            error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}
