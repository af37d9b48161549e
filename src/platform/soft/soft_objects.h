// The software device's objects: adapter, device and texture.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "plat_device.h"
#include "soft/soft_pending_clear.h"

struct PlatAdapter {
    int unused = 0;
};

struct PlatTexture {
    u32 format = 0;
    std::mutex mutex;             // held from lock to unlock, and while a draw reads the texels
    std::vector<u8> bits;         // 256 rows in the texture's own format
    std::vector<u32> argb;        // the texels as ARGB for drawing (refreshed at unlock)
    std::vector<u64> opaque;      // per row 4 words, bit x: texel x has alpha 255 (refreshed at unlock)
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
    soft::PendingClear clear;  // the last clear, where drawing has not yet settled it
    bool changed = true;       // the back buffer may differ from the last presented frame
};

namespace soft {
// Puts the render states back to the device's defaults (creation and reset).
void set_default_states(PlatDevice* device);
// The texels of a texture for drawing and which of them are opaque; the texture's mutex must be held.
const u32* texture_texels(PlatTexture* texture);
const u64* texture_opaque_texels(PlatTexture* texture);
// The back buffer with every pending clear carried out.
u32* settled_back_buffer(PlatDevice* device);
}
