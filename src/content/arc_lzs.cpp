// The LZS decoder: LZSS over a 4,096-byte ring pre-filled with spaces.
#include <cstring>

#include "content/arc_loader.h"

namespace {

constexpr u32 kRingSize = 4096;
constexpr u32 kRingStart = 0xFEE;  // write position before the first byte
constexpr u32 kMinLength = 3;
constexpr u32 kMaxLength = 18;
// One group: a flag byte and eight two-byte references.
constexpr u32 kGroupBytes = 1 + 8 * 2;
constexpr u32 kGroupMaxOutput = 8 * kMaxLength;

u32 read_u32(const u8* p) { return u32{p[0]} | u32{p[1]} << 8 | u32{p[2]} << 16 | u32{p[3]} << 24; }

}  // namespace

bool arc_is_lzs(const void* data, u32 size) {
    return size >= 3 && std::memcmp(data, "LZS", 3) == 0;
}

u32 arc_lzs_decoded_size(const void* block) { return read_u32(static_cast<const u8*>(block) + 4); }

u64 arc_lzs_max_decoded_size(u32 block_size) {
    if (block_size <= ARC_LZS_HEADER_SIZE) return 0;
    u32 stream = block_size - ARC_LZS_HEADER_SIZE;
    u64 bound = u64{stream / kGroupBytes} * kGroupMaxOutput;
    u32 rest = stream % kGroupBytes;
    // A last partial group: its flag byte, then references and at most one literal.
    if (rest > 1) bound += u64{(rest - 1) / 2} * kMaxLength + (rest - 1) % 2;
    return bound;
}

// The output buffer serves as the ring: the byte at ring position p is the output
// byte written "distance" bytes back, or a space when that lies before the start.
u32 arc_lzs_decompress(void* output, const void* block, u32 block_size) {
    if (block_size < ARC_LZS_HEADER_SIZE) return 0;
    const u8* in = static_cast<const u8*>(block);
    const u8* in_end = in + block_size;
    in += ARC_LZS_HEADER_SIZE;
    u8* out = static_cast<u8*>(output);
    const u32 decoded = arc_lzs_decoded_size(block);
    u32 produced = 0;
    u32 flags = 0;  // bit 8 and up mark the bits still to use
    while (produced < decoded) {
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            if (in_end - in < 2) break;  // a flag byte needs a token after it
            flags = *in++ | 0xFF00u;
        }
        if (flags & 1) {
            if (in == in_end) break;
            out[produced++] = *in++;
            continue;
        }
        if (in_end - in < 2) break;
        const u32 position = in[0] | (u32{in[1]} & 0xF0u) << 4;
        u32 length = (in[1] & 0x0F) + kMinLength;
        in += 2;
        if (length > decoded - produced) length = decoded - produced;
        // Distance back from the write position; 0 names the byte written a whole
        // ring ago (what a real ring holds there).
        u32 distance = (kRingStart + produced - position) % kRingSize;
        if (distance == 0) distance = kRingSize;
        u8* dst = out + produced;
        if (distance <= produced) {
            const u8* src = dst - distance;
            for (u32 i = 0; i < length; ++i) dst[i] = src[i];  // may overlap: byte by byte
        } else {
            for (u32 i = 0; i < length; ++i) {
                u32 back = produced + i;  // bytes written before this one
                dst[i] = back >= distance ? out[back - distance] : 0x20;
            }
        }
        produced += length;
    }
    if (produced < decoded) std::memset(out + produced, 0, decoded - produced);
    return produced;
}
