// Textures of the software device: 256x256 in A8R8G8B8 or A4R4G4B4, in CPU memory.
#include <atomic>
#include <cstring>

#include "soft/soft_config.h"
#include "soft/soft_objects.h"

namespace {

constexpr u32 kSize = 256;

// Program lifetime: counts texture changes (see plat_texture_generation).
std::atomic<u32> g_generation{0};
void texture_changed() { g_generation.fetch_add(1, std::memory_order_acq_rel); }

u32 bytes_per_texel(u32 format) { return format == PLAT_FMT_A8R8G8B8 ? 4 : 2; }

// Marks the opaque texels, so that drawing them over the frame needs no blend.
void refresh_opaque(PlatTexture* t) {
    // The opaque mask is one u64 per 64 consecutive texels, so 65536 texels need 1024 words; bit i
    // of word w stands for texel w * 64 + i.
    for (u32 word = 0; word < kSize * kSize / 64; ++word) {
        const u32* texel = t->argb.data() + word * 64;
        u64 bits = 0;
        // The comparison gives 0 or 1, which becomes bit i when the texel's alpha is exactly 255.
        for (u32 i = 0; i < 64; ++i) bits |= static_cast<u64>(texel[i] >> 24 == 255) << i;
        t->opaque[word] = bits;
    }
}

// Converts the texture's own bits into the ARGB copy the rasteriser reads.
void refresh_argb(PlatTexture* t) {
    if (t->format == PLAT_FMT_A8R8G8B8) {
        std::memcpy(t->argb.data(), t->bits.data(), kSize * kSize * 4);
    } else {
        for (u32 i = 0; i < kSize * kSize; ++i) {
            // Each A4R4G4B4 texel is two bytes, with the low byte first.
            u32 p = static_cast<u32>(t->bits[2 * i]) | static_cast<u32>(t->bits[2 * i + 1]) << 8;
            u32 a = (p >> 12) & 15, r = (p >> 8) & 15, g = (p >> 4) & 15, b = p & 15;
            // Multiplying a 4-bit channel by 17 spreads 0..15 over 0..255, so 15 gives 255 and 8
            // gives 136.
            t->argb[i] = (a * 17) << 24 | (r * 17) << 16 | (g * 17) << 8 | (b * 17);
        }
    }
    // The mask is rebuilt after every conversion, so it always describes the current argb copy.
    refresh_opaque(t);
}

}  // namespace

namespace soft {
const u32* texture_texels(PlatTexture* texture) { return texture->argb.data(); }
const u64* texture_opaque_texels(PlatTexture* texture) { return texture->opaque.data(); }
}  // namespace soft

PlatTexture* plat_device_create_texture(PlatDevice* device, u32 width, u32 height, u32 levels, u32, u32 format,
                                        u32) {
    // Only one level of exactly 256x256 is accepted; anything else returns null.
    if (device == nullptr || width != kSize || height != kSize || levels > 1) return nullptr;
    if (format != PLAT_FMT_A8R8G8B8 && format != PLAT_FMT_A4R4G4B4) return nullptr;
    if (soft::take_failure(&HeadlessDeviceConfig::texture_create_failures)) return nullptr;
    auto* t = new PlatTexture;
    t->format = format;
    // All three buffers start zeroed, which is a fully transparent texture with no opaque texels.
    t->bits.assign(kSize * kSize * bytes_per_texel(format), 0);
    t->argb.assign(kSize * kSize, 0);
    t->opaque.assign(kSize * kSize / 64, 0);
    // Creating, releasing and unlocking all bump the generation, so a changed
    // plat_texture_generation value means some texture changed.
    texture_changed();
    return t;
}

void plat_texture_release(PlatTexture* texture) {
    if (texture != nullptr) texture_changed();
    delete texture;
}

bool plat_texture_lock(PlatTexture* texture, u32 level, PlatLockedRect* out) {
    if (texture == nullptr || level != 0 || out == nullptr) return false;
    if (soft::take_failure(&HeadlessDeviceConfig::texture_lock_failures)) return false;
    // The mutex stays held until plat_texture_unlock.
    texture->mutex.lock();
    texture->locked = true;
    // The pitch is the row size in bytes: 1024 for A8R8G8B8 and 512 for A4R4G4B4.
    out->pitch = static_cast<s32>(kSize * bytes_per_texel(texture->format));
    out->bits = texture->bits.data();
    return true;
}

bool plat_texture_unlock(PlatTexture* texture, u32 level) {
    // Without a matching successful lock, this returns false and leaves the mutex untouched.
    if (texture == nullptr || level != 0 || !texture->locked) return false;
    // The rasteriser's copy sees the caller's writes only after this conversion.
    refresh_argb(texture);
    texture_changed();
    texture->locked = false;
    texture->mutex.unlock();
    return true;
}

u32 plat_texture_format(const PlatTexture* texture) { return texture != nullptr ? texture->format : 0; }

u32 plat_texture_generation() { return g_generation.load(std::memory_order_acquire); }
