// The demo game's generated sounds.
#include "vt_demo_sounds.h"

#include <cmath>
#include <filesystem>

#include "plat_file.h"
#include "vt_ogg.h"

namespace {

double note_hz(int semitones_from_a4) { return 440.0 * std::pow(2.0, semitones_from_a4 / 12.0); }

// A soft organ-like voice: fundamental and two quiet harmonics.
double organ(double phase) { return std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase); }

}  // namespace

std::vector<u8> vt_demo_bgm() {
    const int rate = 44100;
    const int bar = rate * 2;  // one chord per 2 s bar, four bars
    // C major, A minor, F major, G major (semitones from A4), and a melody of quarter notes.
    const int chords[4][3] = {{-9, -5, -2}, {-12, -9, -5}, {-16, -12, -9}, {-14, -10, -7}};
    const int melody[16] = {3, 7, 10, 7, 0, 3, 7, 3, -4, 0, 3, 0, -2, 2, 5, 2};
    std::vector<float> pcm(static_cast<size_t>(4 * bar) * 2);
    const int beat = bar / 4;
    for (int f = 0; f < 4 * bar; ++f) {
        const double t = static_cast<double>(f) / rate;
        const int* chord = chords[f / bar];
        double pad = 0;
        for (int i = 0; i < 3; ++i) pad += organ(2 * M_PI * note_hz(chord[i]) * t);
        const int in_beat = f % beat;
        double env = std::min(1.0, in_beat / 300.0) * std::exp(-3.0 * in_beat / beat);
        double lead = env * std::sin(2 * M_PI * note_hz(melody[f / beat % 16]) * t);
        pcm[static_cast<size_t>(f) * 2] = static_cast<float>(0.08 * pad + 0.22 * lead);
        pcm[static_cast<size_t>(f) * 2 + 1] = static_cast<float>(0.10 * pad + 0.16 * lead);
    }
    return vt_ogg_encode(pcm, 2, rate, 0.4f);
}

std::vector<u8> vt_demo_se() {
    const int rate = 22050;
    const int frames = rate * 4 / 10;
    std::vector<float> pcm(frames);
    for (int f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / rate;
        const double hz = f < frames / 3 ? 880.0 : 1318.5;
        const double since = f < frames / 3 ? t : t - (frames / 3) / static_cast<double>(rate);
        pcm[f] = static_cast<float>(0.45 * std::exp(-9.0 * since) * std::sin(2 * M_PI * hz * t));
    }
    return vt_ogg_encode(pcm, 1, rate, 0.4f);
}

std::vector<u8> vt_demo_voice() {
    const int rate = 22050;
    const int frames = rate * 12 / 10;
    const int syllable = frames / 5;
    std::vector<float> pcm(frames);
    double phase = 0;
    for (int f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / rate;
        const double pitch = 210.0 + 40.0 * std::sin(2 * M_PI * 0.9 * t);  // a speaking melody
        phase += 2 * M_PI * pitch / rate;
        const int in_syllable = f % syllable;
        const double env = std::sin(M_PI * in_syllable / syllable);
        // A vowel-like colour: strong second and third harmonics.
        const double v = std::sin(phase) + 0.6 * std::sin(2 * phase) + 0.4 * std::sin(3 * phase);
        pcm[f] = static_cast<float>(0.25 * env * v);
    }
    return vt_ogg_encode(pcm, 1, rate, 0.4f);
}

bool vt_write_demo_sounds(const std::string& data_folder, std::string& error) {
    const struct {
        const char* path;
        std::vector<u8> (*make)();
    } files[] = {{"BGM/BGM00001.OGG", vt_demo_bgm}, {"_SE/_SE00001.OGG", vt_demo_se}, {"VCE/VCE00001.OGG", vt_demo_voice}};
    for (const auto& file : files) {
        std::filesystem::path path = std::filesystem::path(data_folder) / file.path;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        std::vector<u8> bytes = file.make();
        if (bytes.empty() || !plat_write_all(path.string(), bytes.data(), bytes.size())) {
            error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}
