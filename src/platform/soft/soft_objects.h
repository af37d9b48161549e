// The software device's objects: adapter, device and texture.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "plat_device.h"

struct PlatAdapter {
    int unused = 0;
};

struct PlatTexture {
    u32 format = 0;
    std::mutex mutex;             // held from lock to unlock, and while a draw reads the texels
    std::vector<u8> bits;         // 256 rows in the texture's own format
    std::vector<u32> argb;        // the texels as ARGB for drawing (refreshed at unlock)
    bool locked = false;
};

constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;

struct PlatDevice {
    PlatPresentParams params;
    PlatViewport viewport{0, 0, kFrameWidth, kFrameHeight, 0.0f, 1.0f};
    u32 render_states[256] = {};
    u32 stage_states[32] = {};
    PlatTexture* texture = nullptr;
    u32 fvf = 0;
    std::vector<u32> back_buffer = std::vector<u32>(kFrameWidth * kFrameHeight, 0);
};

namespace soft {
// Puts the render states back to the device's defaults (creation and reset).
void set_default_states(PlatDevice* device);
// The texels of a texture for drawing; the texture's mutex must be held.
const u32* texture_texels(PlatTexture* texture);
}
