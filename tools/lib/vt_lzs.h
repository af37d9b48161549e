// LZS encoder: the LZSS block form the content loader decodes.
#pragma once

#include <cstddef>
#include <vector>

#include "plat_types.h"

// Compresses data into an LZS block ("LZS", a zero byte, the u32 size, the stream).
std::vector<u8> vt_lzs_compress(const u8* data, size_t size);
