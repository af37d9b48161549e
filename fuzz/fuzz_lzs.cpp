// LZS blocks: the loader's decoder never reads or writes outside its buffers, keeps
// within the bound the loader checks sizes against, and agrees byte for byte with
// the plain ring decoder; the count of what a block gives agrees with both; and the
// loader delivers a block only when its stream gives every byte its header declares,
// leaving a caller's buffer as it was otherwise.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "content/arc_loader.h"
#include "fuzz_support.h"
#include "plat_file.h"
#include "vt_lzs.h"

namespace {

constexpr u32 kMaxDecoded = 1u << 22;  // larger blocks only cost time
constexpr u8 kUntouched = 0x5A;
// The block is loaded as this loose file; there is no archive to fall back on.
constexpr int kType = RESOURCE_SE;
constexpr int kNumber = 1;
const char* const kLoosePath = "data/_SE/_SE00001.OGG";

// Loads the block through the loader into a caller's buffer (one byte larger, to
// catch a write past the decoded size) and checks it against the plain decoder.
void check_delivery(const std::vector<u8>& block, const std::vector<u8>& plain, u32 given) {
    if (!plat_write_all(kLoosePath, block.data(), block.size())) std::abort();
    const u32 decoded = static_cast<u32>(plain.size());
    const bool whole = decoded != 0 && given == decoded;

    std::vector<u8> caller(decoded + 1, kUntouched);
    u32 got = 1;
    s32 owned = -1;
    if (arc_load_resource(kType, kNumber, &got, &owned, caller.data()) != caller.data() || owned != 0) std::abort();
    if (got != (whole ? decoded : 0)) std::abort();
    if (whole && std::memcmp(caller.data(), plain.data(), decoded) != 0) std::abort();
    const size_t untouched_from = whole ? decoded : 0;
    for (size_t i = untouched_from; i < caller.size(); ++i)
        if (caller[i] != kUntouched) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vt_fuzz::silence_stdout();
    vt_fuzz::make_game_folder("lzs");
    if (!plat_make_directory("data") || !plat_make_directory("data/_SE")) std::abort();
    return 0;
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
    const u32 given = arc_lzs_output_size(block.data(), block_size);
    if (given != expected) std::abort();
    // Only blocks that say "LZS" are decoded by the loader; others are delivered as stored.
    if (arc_is_lzs(block.data(), block_size)) check_delivery(block, plain, given);
    return 0;
}
