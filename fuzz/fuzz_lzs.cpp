// LZS blocks: the loader's decoder never reads or writes outside its buffers, keeps
// within the bound the loader checks sizes against, and agrees byte for byte with
// the plain ring decoder.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "content/arc_loader.h"
#include "vt_lzs.h"

namespace {
constexpr u32 kMaxDecoded = 1u << 22;  // larger blocks only cost time
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    if (size < ARC_LZS_HEADER_SIZE || size > 1u << 20) return -1;
    // An exact-size copy, so reading one byte past the block is caught.
    std::vector<u8> block(data, data + size);
    const u32 block_size = static_cast<u32>(size);
    const u32 decoded = arc_lzs_decoded_size(block.data());
    if (decoded > kMaxDecoded) return -1;
    std::vector<u8> fast(decoded), plain(decoded);
    const u32 produced = arc_lzs_decompress(fast.data(), block.data(), block_size);
    const u32 expected = vt_lzs_decode_reference(plain.data(), block.data(), block_size);
    if (produced != expected || fast != plain) std::abort();
    if (produced > decoded || produced > arc_lzs_max_decoded_size(block_size)) std::abort();
    return 0;
}
