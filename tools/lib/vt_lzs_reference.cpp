// The reference LZS decoder: the textbook ring form, kept simple on purpose.
#include <cstring>

#include "content/arc_loader.h"
#include "vt_lzs.h"

// Decodes no more than the size recorded in the header and stops early if the stream runs out. The
// return value is the number of bytes actually produced, and output beyond that, up to the
// recorded size, is zeroed.
u32 vt_lzs_decode_reference(void* output, const void* block, u32 block_size) {
    if (block_size < ARC_LZS_HEADER_SIZE) return 0;
    const u8* in = static_cast<const u8*>(block);
    const u8* end = in + block_size;
    const u32 decoded = arc_lzs_decoded_size(block);
    in += ARC_LZS_HEADER_SIZE;
    u8* out = static_cast<u8*>(output);
    u8 ring[4096];
    std::memset(ring, ' ', sizeof ring);
    u32 r = 0xFEE;
    u32 produced = 0;
    u32 flags = 0;
    int flag_bits = 0;
    while (produced < decoded) {
        if (flag_bits == 0) {
            // A new flag byte is read only when at least two bytes remain: the flag itself and at
            // least one byte for the token after it.
            if (end - in < 2) break;
            flags = *in++;
            flag_bits = 8;
        }
        const bool literal = (flags & 1) != 0;
        flags >>= 1;
        --flag_bits;
        if (literal) {
            if (in == end) break;
            const u8 c = *in++;
            out[produced++] = c;
            ring[r] = c;
            r = (r + 1) & 0xFFF;
            continue;
        }
        if (end - in < 2) break;
        // The 12-bit ring position takes its low eight bits from the first byte and its high four
        // from the top of the second. The low four bits hold the length minus 3, so lengths run
        // from 3 to 18. For example, bytes 0x34, 0x5F give position 0x534 and length 18.
        const u32 position = in[0] | (u32{in[1]} & 0xF0u) << 4;
        const u32 length = (in[1] & 0x0Fu) + 3;
        in += 2;
        // Copying through the ring one byte at a time lets a source overlap the bytes being
        // written, so a short run repeats. The copy also stops at the decoded size.
        for (u32 k = 0; k < length && produced < decoded; ++k) {
            const u8 c = ring[(position + k) & 0xFFF];
            out[produced++] = c;
            ring[r] = c;
            r = (r + 1) & 0xFFF;
        }
    }
    if (produced < decoded) std::memset(out + produced, 0, decoded - produced);
    return produced;
}
