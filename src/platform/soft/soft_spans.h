// Runs of pixels for the rasteriser: shading texels by a diffuse colour and
// writing them into the frame, with the same rounding as soft_raster.h's
// div255 (round to nearest), pixel for pixel.
#pragma once

#include "plat_types.h"

namespace soft {

// The widest vectors the spans use: SSE2 on every x86-64 processor, AVX2 where
// the processor has it (the default then). Tests set sse2 to check both paths.
enum class SpanLevel { sse2, avx2 };
extern SpanLevel g_span_level;
bool span_avx2_supported();

// dst = src made opaque (drawing without blending).
void copy_span(u32* dst, const u32* src, int n);

// Source alpha over the frame: each channel round((s * a + d * (255 - a)) / 255)
// with a the source pixel's alpha; a pixel of alpha 0 leaves the frame pixel
// as it is, any other makes it opaque. dst and src must not overlap.
void blend_span(u32* dst, const u32* src, int n);

// A rectangle of n x rows texels over the frame: row r of dst (dst + r * pitch)
// gets src_rows[r][0, n) times diffuse, blended as blend_span blends. The same
// pixels as shade_span then blend_span row by row, in one pass.
void shade_blend_rows(u32* dst, int pitch, const u32* const* src_rows, int rows, int n, u32 diffuse);

// One colour over a run of pixels: written opaque, or blended by its alpha.
void fill_span(u32* dst, int n, u32 colour, bool blend);

// dst[i] = src[i] times diffuse, each channel round(t * d / 255). dst may be src.
void shade_span(u32* dst, const u32* src, u32 diffuse, int n);

// dst[i] = src[i] times colours[i], each channel as shade_span. dst may be src.
void shade_graded_span(u32* dst, const u32* src, const u32* colours, int n);

}  // namespace soft
