// The fireworks: a fixed programme of shells, each spark's path worked out from
// its age, light added up in a float layer and laid over the night.
#include "vt_fireworks.h"

#include <algorithm>
#include <cmath>

namespace vt_tools {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Colour {
    float r, g, b;
};

struct Shell {
    int burst_frame;  // the frame it bursts; it rises for kRiseFrames before
    float x, y;       // where it bursts
    Colour colour;
    int sparks;
    float speed;      // pixels a frame at the burst
};

constexpr int kRiseFrames = 14;
constexpr int kSparkLife = 48;
constexpr int kTrail = 9;  // frames of a spark's tail
constexpr float kDrag = 0.93f, kGravity = 0.045f;

constexpr Shell kShells[] = {
    {12, 330, 130, {1.0f, 0.80f, 0.45f}, 90, 5.2f},  // a gold chrysanthemum
    {30, 170, 170, {1.0f, 0.45f, 0.60f}, 70, 4.2f},  // pink
    {44, 480, 110, {0.55f, 1.0f, 0.65f}, 80, 4.8f},  // green
    {58, 260, 90, {0.65f, 0.80f, 1.0f}, 100, 5.8f},  // a great pale-blue one
    {70, 540, 190, {1.0f, 0.60f, 0.30f}, 60, 3.8f},  // orange
    {80, 110, 120, {1.0f, 0.85f, 0.55f}, 70, 4.4f},  // gold again as the show ends
};

// A small fixed generator: the same sparks on every build.
struct Dice {
    unsigned state;
    float next() {
        state = state * 1103515245u + 12345u;
        return static_cast<float>((state >> 8) & 0xFFFF) / 65536.0f;
    }
};

class Light {
public:
    Light(int w, int h) : w_(w), h_(h), value_(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0.0f) {}

    // A soft point: brightness b at the centre, falling off over radius r.
    void glow(float x, float y, float r, Colour c, float b) {
        const int x0 = static_cast<int>(std::floor(x - r)), x1 = static_cast<int>(std::ceil(x + r));
        const int y0 = static_cast<int>(std::floor(y - r)), y1 = static_cast<int>(std::ceil(y + r));
        for (int py = std::max(0, y0); py <= std::min(h_ - 1, y1); ++py)
            for (int px = std::max(0, x0); px <= std::min(w_ - 1, x1); ++px) {
                const float d = std::hypot(px + 0.5f - x, py + 0.5f - y) / r;
                if (d >= 1.0f) continue;
                const float k = b * (1.0f - d) * (1.0f - d);
                float* v = &value_[(static_cast<size_t>(py) * static_cast<size_t>(w_) + static_cast<size_t>(px)) * 3];
                v[0] += c.r * k;
                v[1] += c.g * k;
                v[2] += c.b * k;
            }
    }

    const float* at(int x, int y) const {
        x = std::clamp(x, 0, w_ - 1);
        y = std::clamp(y, 0, h_ - 1);
        return &value_[(static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 3];
    }

private:
    int w_, h_;
    std::vector<float> value_;
};

// Where a spark is at an age, and how bright.
struct SparkAt {
    float x, y, brightness;
};

SparkAt spark_at(const Shell& shell, float angle, float speed, int age) {
    const float travelled = speed * (1.0f - std::pow(kDrag, static_cast<float>(age))) / (1.0f - kDrag);
    const float fade = std::max(0.0f, 1.0f - static_cast<float>(age) / kSparkLife);
    return {shell.x + travelled * std::cos(angle), shell.y + travelled * std::sin(angle) + kGravity * age * age,
            fade * std::sqrt(fade)};
}

void add_shell(Light& light, const Shell& shell, int n) {
    const int age = n - shell.burst_frame;
    if (age < -kRiseFrames || age > kSparkLife) return;
    const Colour warm{1.0f, 0.85f, 0.6f};
    if (age < 0) {  // rising from the sea with a short tail
        const float rise = static_cast<float>(kRiseFrames + age) / kRiseFrames;
        const float horizon = 340.0f;
        for (int t = 0; t < 5; ++t) {
            const float r = std::max(0.0f, rise - t * 0.03f);
            light.glow(shell.x, horizon + (shell.y - horizon) * r, 2.5f, warm, 0.9f - t * 0.16f);
        }
        return;
    }
    if (age < 6) light.glow(shell.x, shell.y, 70.0f - age * 6, warm, 0.5f * (1.0f - age / 6.0f));  // the flash
    Dice dice{static_cast<unsigned>(shell.burst_frame * 7919 + 17)};
    for (int k = 0; k < shell.sparks; ++k) {
        const float angle = static_cast<float>(2 * kPi * k / shell.sparks) + 0.08f * dice.next();
        const float speed = shell.speed * (0.85f + 0.15f * dice.next());
        const bool twinkles = dice.next() < 0.4f;
        // Each spark draws its tail from where it was over the last frames, so
        // the burst reads as streaks flying out from its heart.
        for (int trail = 0; trail < kTrail && trail <= age; ++trail) {
            SparkAt s = spark_at(shell, angle, speed, age - trail);
            float b = s.brightness * (trail == 0 ? 1.0f : 0.7f * (1.0f - static_cast<float>(trail) / kTrail));
            if (twinkles && age > 24 && (k + n) % 3 == 0) b *= 0.3f;
            const Colour c = age < 4 ? Colour{1.0f, 0.95f, 0.85f} : shell.colour;
            light.glow(s.x, s.y, trail == 0 ? 3.2f : 2.2f, c, 2.0f * b);
        }
        // A second, slower ring inside the first.
        if (k % 2 == 0) {
            SparkAt inner = spark_at(shell, angle + 0.1f, speed * 0.55f, age);
            light.glow(inner.x, inner.y, 2.4f, Colour{1.0f, 0.95f, 0.8f}, 1.4f * inner.brightness);
        }
    }
}

unsigned pack(float r, float g, float b) {
    auto byte = [](float v) { return static_cast<unsigned>(std::clamp(v, 0.0f, 255.0f)); };
    return byte(r) << 16 | byte(g) << 8 | byte(b);
}

}  // namespace

void paint_fireworks(int n, int w, int h, std::vector<unsigned>& rgb) {
    rgb.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    Light light(w, h);
    for (const Shell& shell : kShells) add_shell(light, shell, n);
    const int horizon = h * 340 / 480;
    Dice stars{5};
    std::vector<char> star(static_cast<size_t>(w) * static_cast<size_t>(horizon), 0);
    for (int i = 0; i < 140; ++i) {
        const int x = static_cast<int>(stars.next() * w), y = static_cast<int>(stars.next() * horizon);
        star[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = 1;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float r, g, b;
            const float* l;
            if (y < horizon) {
                const float t = static_cast<float>(y) / horizon;
                r = 6 + 24 * t, g = 8 + 26 * t, b = 26 + 44 * t;
                if (star[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] != 0) r += 150, g += 150, b += 130;
                // The cape at the left, the old lighthouse dark on it.
                const int cape_top = horizon - std::max(0, 54 - x / 4);
                const bool tower = x >= 62 && x < 74 && y >= cape_top - 56;
                if (y >= cape_top || tower) r = 8, g = 10, b = 20;
                l = light.at(x, y);
                r += 255 * l[0], g += 255 * l[1], b += 255 * l[2];
            } else {
                // The sea mirrors the sky's light, squeezed and rippling.
                const float t = static_cast<float>(y - horizon) / std::max(1, h - horizon);
                r = 10 + 8 * t, g = 16 + 12 * t, b = 40 + 16 * t;
                const int ripple = static_cast<int>(4 * std::sin(y * 0.55 + n * 0.35));
                l = light.at(x + ripple, horizon - (y - horizon) * 2);
                const float mirror = 0.4f * (1.0f - 0.6f * t);
                r += 255 * mirror * l[0], g += 255 * mirror * l[1], b += 255 * mirror * l[2];
            }
            rgb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = pack(r, g, b);
        }
}

RgbaImage fireworks_picture(int n, int w, int h) {
    std::vector<unsigned> rgb;
    paint_fireworks(n, w, h, rgb);
    RgbaImage image{w, h, std::vector<u8>(rgb.size() * 4)};
    for (size_t i = 0; i < rgb.size(); ++i) {
        image.rgba[i * 4] = static_cast<u8>(rgb[i] >> 16);
        image.rgba[i * 4 + 1] = static_cast<u8>(rgb[i] >> 8);
        image.rgba[i * 4 + 2] = static_cast<u8>(rgb[i]);
        image.rgba[i * 4 + 3] = 255;
    }
    return image;
}

}  // namespace vt_tools
