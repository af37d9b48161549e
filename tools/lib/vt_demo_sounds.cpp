// The demo game's generated sounds.
#include "vt_demo_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "plat_file.h"
#include "vt_ogg.h"
#include "vt_parallel.h"

namespace {

constexpr int kRate = 22050;

double note_hz(double semitones_from_a4) { return 440.0 * std::pow(2.0, semitones_from_a4 / 12.0); }

// A soft organ-like timbre: the fundamental and two quiet harmonics.
double organ(double phase) { return std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase); }

// A small fixed noise source, the same on every build.
struct Noise {
    u32 state;
    double next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

// --- music ---

struct Track {
    int transpose;     // semitones from A
    int bar_ms;
    int mode;          // chord progression: 0 I-vi-IV-V, 1 i-VI-III-VII, 2 I-IV-ii-V, 3 i-iv-VI-V
    int tune;          // melody: one of four
    int rate;
    double lead_bright;  // 0 a pure lead, 1 a reedy one
};

constexpr int kChords[4][4][3] = {
    {{-9, -5, -2}, {-12, -9, -5}, {-16, -12, -9}, {-14, -10, -7}},
    {{-12, -9, -5}, {-16, -12, -9}, {-21, -17, -14}, {-14, -10, -7}},
    {{-9, -5, -2}, {-16, -12, -9}, {-19, -15, -12}, {-14, -10, -7}},
    {{-12, -9, -5}, {-19, -16, -12}, {-16, -12, -9}, {-14, -10, -7}},
};
constexpr int kTunes[4][16] = {
    {3, 7, 10, 7, 0, 3, 7, 3, -4, 0, 3, 0, -2, 2, 5, 2},
    {10, 8, 7, 3, 7, 5, 3, 0, 3, 5, 7, 8, 7, 5, 2, -1},
    {3, 3, 10, 10, 12, 10, 7, 7, 5, 5, 3, 3, 2, 5, 3, 3},
    {7, 10, 12, 15, 12, 10, 7, 5, 3, 5, 7, 3, 2, 3, 5, 7},
};

// The track table: BGM 1-17 in order.
constexpr Track kTracks[kDemoBgmCount] = {
    {0, 2000, 0, 0, 44100, 0.2},   // 1 the harbour town
    {5, 1800, 0, 1, kRate, 0.0},   // 2 Mio
    {2, 1600, 2, 3, kRate, 0.6},   // 3 Sota
    {-3, 2400, 1, 1, kRate, 0.1},  // 4 Toko
    {-5, 2200, 3, 2, kRate, 0.5},  // 5 the shop
    {-2, 2400, 1, 0, kRate, 0.0},  // 6 the shrine
    {7, 2000, 2, 2, kRate, 0.2},   // 7 the shore
    {-4, 2400, 3, 1, kRate, 0.0},  // 8 the festival long ago
    {-7, 1600, 1, 3, kRate, 0.8},  // 9 before the storm
    {3, 2000, 0, 0, 44100, 0.1},   // 10 the title
    {1, 2400, 2, 1, kRate, 0.0},   // 11 evening calm
    {-1, 2400, 0, 2, kRate, 0.1},  // 12 lanterns on the sea
    {-6, 2200, 1, 2, kRate, 0.0},  // 13 the night beach
    {4, 1600, 2, 3, kRate, 0.7},   // 14 secrets
    {6, 2000, 0, 1, kRate, 0.2},   // 15 the hill of stars
    {8, 1800, 2, 0, kRate, 0.3},   // 16 a year later
    {3, 2000, 0, 0, kRate, 0.1},   // 17 the closing slideshow (long)
};

// Four bars of the track's chords under its melody, appended to pcm (channels interleaved).
void four_bars(const Track& k, int transpose, int channels, std::vector<float>& pcm) {
    // One bar in frames, truncated to an integer: at 22,050 Hz and 2,000 ms that is 44,100 frames,
    // so a beat is 11,025 frames. Time t below restarts at zero on each call, because f counts
    // from the start of this pass.
    const int bar = k.rate * k.bar_ms / 1000;
    const int beat = bar / 4;
    const size_t start = pcm.size();
    // Grows pcm first and writes after the old end, so repeated calls append pass after pass, as
    // the slideshow does.
    pcm.resize(start + static_cast<size_t>(4 * bar) * static_cast<size_t>(channels));
    for (int f = 0; f < 4 * bar; ++f) {
        const double t = static_cast<double>(f) / k.rate;
        // f / bar runs 0-3, so each bar holds one chord of the track's mode.
        const int* chord = kChords[k.mode][f / bar];
        double pad = 0;
        // Three organ voices on the chord's notes, plus a plain sine an octave below its first
        // note as a bass.
        for (int i = 0; i < 3; ++i) pad += organ(2 * M_PI * note_hz(chord[i] + transpose) * t);
        pad += 0.6 * std::sin(2 * M_PI * note_hz(chord[0] + transpose - 12) * t);
        const int in_beat = f % beat;
        // Attack over 7 ms (about 154 frames at 22,050 Hz), then decay to e^-3 by the beat's end.
        // The envelope restarts on every beat.
        const double env = std::min(1.0, in_beat / (k.rate * 0.007)) * std::exp(-3.0 * in_beat / beat);
        // The % 16 keeps the index in range when bar is not a multiple of 4. At 1,800 ms and
        // 22,050 Hz, bar is 39,690 and beat is 9,922, so the last frames give f / beat = 16, which
        // wraps to note 0.
        const double phase = 2 * M_PI * note_hz(kTunes[k.tune][f / beat % 16] + transpose) * t;
        const double lead = env * (std::sin(phase) + k.lead_bright * 0.35 * std::sin(3 * phase));
        float* out = &pcm[start + static_cast<size_t>(f) * static_cast<size_t>(channels)];
        // In stereo the pad leans right and the lead leans left.
        if (channels == 2) {
            out[0] = static_cast<float>(0.07 * pad + 0.22 * lead);
            out[1] = static_cast<float>(0.09 * pad + 0.16 * lead);
        } else {
            out[0] = static_cast<float>(0.08 * pad + 0.2 * lead);
        }
    }
}

// The slideshow's music: the title tune through a round of keys for about 260 s, fading at the end.
std::vector<u8> slideshow_music() {
    const Track& k = kTracks[kDemoSlideshowBgm - 1];
    const int steps[] = {0, 5, -2, 3, 7, 0, -4, 2};
    std::vector<float> pcm;
    // Each pass of track 17 lasts 8 s (four 2,000 ms bars). 32 passes reach only 256 s, so 33 run,
    // giving 264 s, each in the next key of the eight-step round.
    for (int i = 0; pcm.size() < static_cast<size_t>(258 * k.rate); ++i) four_bars(k, k.transpose + steps[i % 8], 1, pcm);
    // Cuts the music to exactly 260 s, or pads it with silence if it came out short.
    pcm.resize(static_cast<size_t>(260 * k.rate), 0.0f);
    const size_t fade = static_cast<size_t>(6 * k.rate);
    // A linear fade over the last 6 s: gain 1 at its first frame, falling to nearly 0 at the last.
    for (size_t f = 0; f < fade; ++f) pcm[pcm.size() - fade + f] *= static_cast<float>(1.0 - static_cast<double>(f) / fade);
    return vt_ogg_encode(pcm, 1, k.rate, 0.0f);
}

// --- sound effects ---

// A struck tone: pitch, decay per second, length in seconds.
std::vector<float> strike(double hz, double decay, double seconds) {
    // The length is truncated to whole frames: 0.4 s gives 8,820.
    std::vector<float> pcm(static_cast<size_t>(seconds * kRate));
    for (size_t f = 0; f < pcm.size(); ++f) {
        const double t = static_cast<double>(f) / kRate;
        pcm[f] = static_cast<float>(0.45 * std::exp(-decay * t) * std::sin(2 * M_PI * hz * t));
    }
    return pcm;
}

// Shaped noise of the given length; the last overlap seconds are mixed into the
// start, so that the file loops without a seam.
template <typename Shape>
std::vector<float> looping_noise(double seconds, double overlap, u32 seed, Shape shape) {
    // extra frames are rendered past the loop's end so they can be blended back into its start.
    const size_t frames = static_cast<size_t>(seconds * kRate), extra = static_cast<size_t>(overlap * kRate);
    std::vector<float> raw(frames + extra);
    Noise noise{seed};
    double low = 0, lower = 0;
    for (size_t f = 0; f < raw.size(); ++f) {
        const double white = noise.next();
        // Two one-pole low-pass filters on the same white noise: low follows quickly (0.08), lower
        // slowly (0.01) for a darker rumble.
        low += 0.08 * (white - low);
        lower += 0.01 * (white - lower);
        // The shape sees f % frames, so the overlap tail gets the same time as the loop's start
        // and any time-based swell stays in phase.
        raw[f] = static_cast<float>(shape(static_cast<double>(f % frames) / kRate, white, low, lower));
    }
    std::vector<float> pcm(raw.begin(), raw.begin() + static_cast<long>(frames));
    // The crossfade runs over the first extra frames. At f = 0 the output is wholly raw[frames],
    // the frame after the loop's last, so the wrap from end to start is continuous. With extra = 0
    // the loop does not run.
    for (size_t f = 0; f < extra; ++f) {
        const double w = static_cast<double>(f) / extra;
        pcm[f] = static_cast<float>(pcm[f] * w + raw[frames + f] * (1 - w));
    }
    return pcm;
}

// A music-box tune: plucked high notes with a metallic overtone.
std::vector<float> music_box_tune() {
    const int tune[] = {3, 7, 10, 7, 0, 3, 7, 3, -4, 0, 3, 0, -2, 2, 5, 2};
    // Notes start every 0.24 s (5,292 frames). The buffer adds a 0.4 s tail so the last note can
    // ring.
    const size_t step = static_cast<size_t>(0.24 * kRate);
    std::vector<float> pcm(step * 16 + static_cast<size_t>(0.4 * kRate));
    for (int n = 0; n < 16; ++n) {
        const double hz = note_hz(tune[n] + 24);
        // Each note rings 0.6 s and overlaps the next two or so; it is cut at the buffer's end.
        // The +24 sets it two octaves up.
        for (size_t f = 0; f < static_cast<size_t>(0.6 * kRate) && n * step + f < pcm.size(); ++f) {
            const double t = static_cast<double>(f) / kRate;
            // The 4.2x partial is not a whole multiple of the note, which gives the metallic edge.
            pcm[n * step + f] += static_cast<float>(0.3 * std::exp(-6 * t) * (std::sin(2 * M_PI * hz * t) + 0.3 * std::sin(2 * M_PI * hz * 4.2 * t)));
        }
    }
    return pcm;
}

// --- voices ---

struct Speaker {
    double pitch;     // Hz
    double formants;  // formant scale: higher for smaller voices
    double vibrato;   // Hz of pitch wobble
    double breath;    // noise mixed into the source
};
constexpr Speaker kSpeakers[kDemoVoiceSpeakers] = {
    {270, 1.18, 3, 0.05},  // Mio
    {190, 1.08, 1, 0.08},  // Sota
    {210, 1.05, 5, 0.12},  // Toko
    {115, 0.95, 2, 0.10},  // the shopkeeper
};

// A two-pole resonator at a formant frequency.
struct Resonator {
    // y1 and y2 are kept through retuning, so the filter state carries from one syllable into the
    // next without a reset.
    double a1 = 0, a2 = 0, gain = 0, y1 = 0, y2 = 0;
    void tune(double hz, double bandwidth) {
        // The pole radius r comes from the bandwidth, and a1 and a2 place the poles at hz. gain =
        // 1 - r scales the input.
        const double r = std::exp(-M_PI * bandwidth / kRate);
        a1 = 2 * r * std::cos(2 * M_PI * hz / kRate);
        a2 = -r * r;
        gain = 1 - r;
    }
    double step(double x) {
        const double y = gain * x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Syllables of vowels (a i u e o) and soft consonant bursts, under a falling phrase pitch.
std::vector<float> speak(const Speaker& s, int syllables, u32 seed) {
    constexpr double kVowels[5][2] = {{800, 1200}, {300, 2300}, {350, 1300}, {500, 1900}, {500, 900}};
    Noise noise{seed};
    // A syllable is 0.17 s (3,748 frames). The buffer adds 0.15 s of silence after the last.
    const size_t syllable = static_cast<size_t>(0.17 * kRate);
    std::vector<float> pcm(syllable * static_cast<size_t>(syllables) + static_cast<size_t>(0.15 * kRate));
    Resonator f1, f2, f3;
    f3.tune(2800 * s.formants, 200);
    double phase = 0, peak = 1e-9;
    for (int n = 0; n < syllables; ++n) {
        // Maps the noise range [-1, 1) onto [0, 5) to pick a vowel. Vowels, consonants and breath
        // share one seeded stream, so a voice number always yields the same speech.
        const int vowel = static_cast<int>((noise.next() + 1) * 2.5) % 5;
        f1.tune(kVowels[vowel][0] * s.formants, 90);
        f2.tune(kVowels[vowel][1] * s.formants, 120);
        // True for roughly 60% of syllables.
        const bool consonant = noise.next() > -0.2;
        for (size_t f = 0; f < syllable; ++f) {
            const size_t at = static_cast<size_t>(n) * syllable + f;
            const double t = static_cast<double>(at) / kRate;
            // The pitch factor starts at 1.12 on the first syllable and falls toward 1.0 by the
            // last, with a ±4% vibrato. phase accumulates across syllables, so the source never
            // jumps.
            const double phrase = 1.0 + 0.12 * (1.0 - static_cast<double>(n) / syllables) + 0.04 * std::sin(2 * M_PI * s.vibrato * t);
            phase += s.pitch * phrase / kRate;
            const double pulse = 2 * (phase - std::floor(phase)) - 1;  // a sawtooth glottal source
            const double in_syllable = static_cast<double>(f) / syllable;
            double source = pulse + s.breath * noise.next();
            // A consonant replaces the first 18% of the syllable's source with noise.
            if (consonant && in_syllable < 0.18) source = 0.6 * noise.next();
            // Rises over the first twelfth and falls over the last sixth. For example, at 0.9 this
            // gives min(1, 10.8, 0.6) = 0.6.
            const double env = std::min({1.0, in_syllable * 12, (1 - in_syllable) * 6});
            const double v = env * (f1.step(source) + 0.6 * f2.step(source) + 0.25 * f3.step(source));
            pcm[at] = static_cast<float>(v);
            peak = std::max(peak, std::abs(v));
        }
    }
    // Scales the loudest sample to 0.5. peak starts at 1e-9 so the division never divides by zero.
    for (float& v : pcm) v = static_cast<float>(v * 0.5 / peak);
    return pcm;
}

}  // namespace

std::vector<u8> vt_demo_bgm(int number) {
    // An out-of-range number gives an empty vector, which vt_write_demo_sounds treats as a failed
    // write.
    if (number < 1 || number > kDemoBgmCount) return {};
    if (number == kDemoSlideshowBgm) return slideshow_music();
    const Track& k = kTracks[number - 1];
    std::vector<float> pcm;
    // One four-bar pass in stereo. Only track 17 takes the long mono path.
    four_bars(k, k.transpose, 2, pcm);
    return vt_ogg_encode(pcm, 2, k.rate, 0.3f);
}

std::vector<u8> vt_demo_se(int number) {
    switch (number) {
        case kDemoSeChime: {
            std::vector<float> pcm = strike(880.0, 9.0, 0.4);
            // A note two-thirds as long as the first, added at its end: 5,880 frames starting at
            // frame 2,940 of 8,820.
            std::vector<float> second = strike(1318.5, 9.0, 0.4 * 2 / 3);
            for (size_t f = 0; f < second.size(); ++f) pcm[pcm.size() - second.size() + f] += second[f];
            return vt_ogg_encode(pcm, 1, kRate, 0.3f);
        }
        case kDemoSeKnock: return vt_ogg_encode(strike(110.0, 14.0, 0.3), 1, kRate, 0.3f);
        case kDemoSeWaves:
            return vt_ogg_encode(looping_noise(4.0, 0.5, 3, [](double t, double, double low, double lower) {
                                     // The swell's 4 s period equals the loop length, so it stays
                                     // continuous across the seam.
                                     const double swell = 0.5 + 0.5 * std::sin(2 * M_PI * t / 4.0);
                                     return (0.9 * low + 1.2 * lower) * (0.3 + 0.7 * swell);
                                 }), 1, kRate, 0.2f);
        case kDemoSeRain:
            return vt_ogg_encode(looping_noise(3.0, 0.4, 4, [](double, double white, double low, double) {
                                     // White noise minus its low-passed copy keeps the hiss. Rare
                                     // samples with |white| > 0.995 add loud clicks.
                                     return 0.22 * (white - low) + (std::abs(white) > 0.995 ? 0.5 * white : 0.0);
                                 }), 1, kRate, 0.2f);
        case kDemoSeMusicBox: return vt_ogg_encode(music_box_tune(), 1, kRate, 0.3f);
        case kDemoSeThunder: {
            // With no overlap there is no crossfade, so the thunder plays through once: a decay of
            // e^-1.6t with a 3 Hz wobble.
            std::vector<float> pcm = looping_noise(2.5, 0.0, 6, [](double t, double, double, double lower) {
                return 2.5 * lower * std::exp(-1.6 * t) * (1 + 0.6 * std::sin(2 * M_PI * 3 * t));
            });
            return vt_ogg_encode(pcm, 1, kRate, 0.2f);
        }
        case kDemoSeWind:
            return vt_ogg_encode(looping_noise(4.0, 0.5, 7, [](double t, double, double low, double) {
                                     // Both sines complete whole cycles in 4 s, so the gusts match
                                     // at the seam.
                                     return 0.6 * low * (0.5 + 0.5 * std::sin(2 * M_PI * t / 2.0) * std::sin(2 * M_PI * t / 4.0));
                                 }), 1, kRate, 0.2f);
        default: return {};
    }
}

std::vector<u8> vt_demo_voice(int number) {
    const int speaker = number / 100, line = number % 100;
    if (speaker < 1 || speaker > kDemoVoiceSpeakers || line < 1 || line > kDemoVoicesPerSpeaker) return {};
    // Gives 5 to 12 syllables. For 105 that is 5 + (35 + 3) % 8 = 11, about 2.02 s with the tail.
    const int syllables = 5 + (line * 7 + speaker * 3) % 8;
    return vt_ogg_encode(speak(kSpeakers[speaker - 1], syllables, static_cast<u32>(number)), 1, kRate, 0.2f);
}

std::vector<VtDemoSound> vt_demo_sounds() {
    std::vector<std::function<VtDemoSound()>> jobs;
    // The long slideshow music first, so that it does not finish last.
    jobs.push_back([] { return VtDemoSound{2, kDemoSlideshowBgm, vt_demo_bgm(kDemoSlideshowBgm)}; });
    for (int n = 1; n < kDemoSlideshowBgm; ++n) jobs.push_back([n] { return VtDemoSound{2, n, vt_demo_bgm(n)}; });
    for (int n = 1; n <= kDemoSeCount; ++n) jobs.push_back([n] { return VtDemoSound{7, n, vt_demo_se(n)}; });
    for (int s = 1; s <= kDemoVoiceSpeakers; ++s)
        for (int n = 1; n <= kDemoVoicesPerSpeaker; ++n)
            jobs.push_back([s, n] { return VtDemoSound{8, s * 100 + n, vt_demo_voice(s * 100 + n)}; });
    // Whatever order the parallel map returns, the sort below orders by type, then number, so BGM
    // (type 2) comes first.
    std::vector<VtDemoSound> out = vt_parallel_map(jobs);
    std::stable_sort(out.begin(), out.end(), [](const VtDemoSound& a, const VtDemoSound& b) {
        return a.type != b.type ? a.type < b.type : a.number < b.number;
    });
    return out;
}

bool vt_write_demo_sounds(const std::string& data_folder, std::string& error) {
    for (const VtDemoSound& sound : vt_demo_sounds()) {
        // The %05d pads the number, so sound 101 of type 8 becomes VCE/VCE00101.OGG.
        const char* pattern = sound.type == 2 ? "BGM/BGM%05d.OGG" : sound.type == 7 ? "_SE/_SE%05d.OGG" : "VCE/VCE%05d.OGG";
        char name[32];
        std::snprintf(name, sizeof name, pattern, sound.number);
        std::filesystem::path path = std::filesystem::path(data_folder) / name;
        std::error_code ec;
        // Errors go into ec instead of throwing. A folder that could not be made shows up as the
        // write below failing.
        std::filesystem::create_directories(path.parent_path(), ec);
        // Stops at the first failure. Files written before it stay on disk.
        if (sound.data.empty() || !plat_write_all(path.string(), sound.data.data(), sound.data.size())) {
            error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}
