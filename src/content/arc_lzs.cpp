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
// The word copies may write this many bytes past a reference's end.
constexpr u32 kWordOverrun = 8;

u32 read_u32(const u8* p) { return u32{p[0]} | u32{p[1]} << 8 | u32{p[2]} << 16 | u32{p[3]} << 24; }

// Copies a reference that lies wholly in the output written so far, in 8-byte
// words each read from bytes already written; this may write up to 7 bytes past
// length, which the caller leaves room for and overwrites later. A source closer
// than 8 bytes repeats a short pattern: its first 8 bytes go one by one, the rest
// come from a multiple of the pattern's period at least 8 back (the same bytes).
inline void copy_back(u8* dst, u32 distance, u32 length) {
    u32 i = 0;
    const u8* src = dst - distance;
    if (distance < 8) {
        const u32 first = length < 8 ? length : 8;
        for (; i < first; ++i) dst[i] = src[i];
        src = dst - distance * ((8 + distance - 1) / distance);
    }
    for (; i < length; i += 8) std::memcpy(dst + i, src + i, 8);
}

// A reference reaching before the first byte: those positions hold spaces.
inline void copy_from_ring_start(u8* out, u32 produced, u32 distance, u32 length) {
    for (u32 i = 0; i < length; ++i) {
        u32 back = produced + i;  // bytes written before this one
        out[produced + i] = back >= distance ? out[back - distance] : 0x20;
    }
}

// Distance back from the write position; 0 names the byte written a whole ring
// ago (what a real ring holds there).
inline u32 distance_back(u32 produced, u32 position) {
    u32 distance = (kRingStart + produced - position) % kRingSize;
    return distance == 0 ? kRingSize : distance;
}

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

// Walks the stream as arc_lzs_decompress does, adding up what each token gives
// without writing it: a literal gives one byte, a reference its length.
u32 arc_lzs_output_size(const void* block, u32 block_size) {
    if (block_size < ARC_LZS_HEADER_SIZE) return 0;
    const u8* in = static_cast<const u8*>(block);
    const u8* in_end = in + block_size;
    in += ARC_LZS_HEADER_SIZE;
    const u32 decoded = arc_lzs_decoded_size(block);
    u64 given = 0;  // may pass the decoded size by part of a group
    // Whole groups: all eight tokens are there, so each is counted without a check.
    while (given < decoded && in_end - in >= static_cast<ptrdiff_t>(kGroupBytes)) {
        u32 group = *in++;
        for (int token = 0; token < 8; ++token, group >>= 1) {
            const u32 literal = group & 1;
            given += literal != 0 ? 1 : (in[1] & 0x0Fu) + kMinLength;
            in += 2 - literal;
        }
    }
    // The last groups, token by token: the stream ends where a flag byte has no
    // token after it or a token's bytes run out.
    while (given < decoded && in_end - in >= 2) {
        u32 group = *in++;
        for (int token = 0; token < 8 && given < decoded; ++token, group >>= 1) {
            const u32 token_bytes = (group & 1) != 0 ? 1 : 2;
            if (in_end - in < static_cast<ptrdiff_t>(token_bytes)) return static_cast<u32>(given);
            given += token_bytes == 1 ? 1 : (in[1] & 0x0Fu) + kMinLength;
            in += token_bytes;
        }
    }
    return given < decoded ? static_cast<u32>(given) : decoded;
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
            // A whole group with room for its longest output (and the word copies'
            // overrun) in both buffers: no token needs a bound check or a clip.
            if (in_end - in >= static_cast<ptrdiff_t>(kGroupBytes) &&
                decoded - produced >= kGroupMaxOutput + kWordOverrun) {
                u32 group = *in++;
                for (int token = 0; token < 8; ++token, group >>= 1) {
                    if (group & 1) {
                        out[produced++] = *in++;
                        continue;
                    }
                    const u32 position = in[0] | (u32{in[1]} & 0xF0u) << 4;
                    const u32 length = (in[1] & 0x0F) + kMinLength;
                    in += 2;
                    const u32 distance = distance_back(produced, position);
                    if (distance <= produced) copy_back(out + produced, distance, length);
                    else copy_from_ring_start(out, produced, distance, length);
                    produced += length;
                }
                flags = 0;  // the group is used up: the next round reads a flag byte
                continue;
            }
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
        const u32 distance = distance_back(produced, position);
        u8* dst = out + produced;
        if (distance <= produced) {
            const u8* src = dst - distance;
            for (u32 i = 0; i < length; ++i) dst[i] = src[i];  // may overlap: byte by byte
        } else {
            copy_from_ring_start(out, produced, distance, length);
        }
        produced += length;
    }
    if (produced < decoded) std::memset(out + produced, 0, decoded - produced);
    return produced;
}
