// LZS encoder: the LZSS block form the content loader decodes.
#pragma once

#include <cstddef>
#include <vector>

#include "plat_types.h"

// Compresses data into an LZS block ("LZS", a zero byte, the u32 size, the stream).
std::vector<u8> vt_lzs_compress(const u8* data, size_t size);

// A plain LZS decoder over a real 4,096-byte ring, one byte at a time: the
// yardstick the loader's decoder is measured and checked against. Same contract
// as arc_lzs_decompress: output holds the decoded size, an early end zero-fills.
u32 vt_lzs_decode_reference(void* output, const void* block, u32 block_size);
