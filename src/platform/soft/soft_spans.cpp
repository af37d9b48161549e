// Runs of pixels for the rasteriser, four pixels at a time with SSE2 (every x86-64
// processor) or eight with AVX2 where the processor has it, chosen at run time.
//
// A pixel's four bytes are widened to four 16-bit lanes, so every channel product
// (at most 255 * 255) and the rounding (at most 65,407) fit in a lane with no
// carry into the next one. The few pixels after the last whole vector go through
// the same steps with one pixel per vector.
#include "soft/soft_spans.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>

namespace soft {

namespace {

// The lane order (blue, green, red, alpha) is the byte order of an ARGB u32 on a
// little-endian machine.
static_assert(std::endian::native == std::endian::little, "pixel lanes assume little-endian ARGB");

bool cpu_has_avx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

}  // namespace

SpanLevel g_span_level = cpu_has_avx2() ? SpanLevel::avx2 : SpanLevel::sse2;

namespace {
const bool g_avx2_supported = cpu_has_avx2();
}

bool span_avx2_supported() { return g_avx2_supported; }

namespace {

// --- SSE2: four pixels per vector; also the tail of the AVX2 runs -------------

// round(x / 255) per lane for x <= 65,025: the same result as div255, whose
// ((x + 128) + ((x + 128) >> 8)) >> 8 is the high half of (x + 128) * 257.
inline __m128i div255_x4(__m128i x) {
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

inline __m128i load_x4(const u32* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store_x4(u32* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i load_x1(const u32* p) { return _mm_cvtsi32_si128(static_cast<int>(*p)); }
inline void store_x1(u32* p, __m128i v) { *p = static_cast<u32>(_mm_cvtsi128_si32(v)); }

const __m128i kAlpha4 = _mm_set1_epi32(static_cast<int>(0xFF000000u));

// Each pixel's alpha in its four lanes.
inline __m128i spread_alpha(__m128i lanes) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, 0xFF), 0xFF);
}

// Source over frame for two pixels in 16-bit lanes.
inline __m128i blend_lanes(__m128i s, __m128i d) {
    const __m128i a = spread_alpha(s);
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return div255_x4(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, ia)));
}

// Four pixels (or one, in the low lane): alpha 0 gives back the frame pixel in every
// channel, alpha included (d * 255 / 255); any other alpha makes it opaque.
inline __m128i blend_x4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = blend_lanes(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    __m128i hi = blend_lanes(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(s, kAlpha4), zero);
    return _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_andnot_si128(clear, kAlpha4));
}

// Four pixels times four factors (pixels in the same layout), per channel.
inline __m128i multiply_x4(__m128i s, __m128i f) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = div255_x4(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(f, zero)));
    __m128i hi = div255_x4(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(f, zero)));
    return _mm_packus_epi16(lo, hi);
}

// Frame pixels under one colour whose share (colour * alpha) is precomputed.
inline __m128i fill_blend_x4(__m128i d, __m128i source_lanes, __m128i ia) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = div255_x4(_mm_add_epi16(source_lanes, _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), ia)));
    __m128i hi = div255_x4(_mm_add_epi16(source_lanes, _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), ia)));
    return _mm_or_si128(_mm_packus_epi16(lo, hi), kAlpha4);
}

// All four alphas 255 / all four 0.
inline bool all_opaque_x4(__m128i s) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, kAlpha4), kAlpha4)) == 0xFFFF;
}
inline bool all_clear_x4(__m128i s) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, kAlpha4), _mm_setzero_si128())) == 0xFFFF;
}

// Texels [i, n) of a row times diffuse (white: as they are), blended over the frame.
template <bool kWhite>
inline void shade_blend_sse2(u32* dst, const u32* src, int n, int i, __m128i diffuse) {
    for (; i + 4 <= n; i += 4) {
        __m128i s = load_x4(src + i);
        if (!kWhite) s = multiply_x4(s, diffuse);
        if (all_clear_x4(s)) continue;
        store_x4(dst + i, all_opaque_x4(s) ? s : blend_x4(s, load_x4(dst + i)));
    }
    for (; i < n; ++i) {
        __m128i s = load_x1(src + i);
        if (!kWhite) s = multiply_x4(s, diffuse);
        store_x1(dst + i, blend_x4(s, load_x1(dst + i)));
    }
}

void blend_sse2(u32* dst, const u32* src, int n) { shade_blend_sse2<true>(dst, src, n, 0, __m128i{}); }

template <bool kWhite>
void shade_blend_rows_sse2(u32* dst, int pitch, const u32* const* src_rows, int rows, int n, u32 diffuse) {
    const __m128i d = _mm_set1_epi32(static_cast<int>(diffuse));
    for (int r = 0; r < rows; ++r, dst += pitch) shade_blend_sse2<kWhite>(dst, src_rows[r], n, 0, d);
}

void fill_blend_sse2(u32* dst, int n, u32 colour, int i) {
    const u16 sa = static_cast<u16>(colour >> 24);
    const __m128i source_lanes =
        _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), _mm_setzero_si128()),
                        _mm_set1_epi16(static_cast<short>(sa)));
    const __m128i ia = _mm_set1_epi16(static_cast<short>(255 - sa));
    for (; i + 4 <= n; i += 4) store_x4(dst + i, fill_blend_x4(load_x4(dst + i), source_lanes, ia));
    for (; i < n; ++i) store_x1(dst + i, fill_blend_x4(load_x1(dst + i), source_lanes, ia));
}

void shade_sse2(u32* dst, const u32* src, u32 diffuse, int n, int i) {
    const __m128i d = _mm_set1_epi32(static_cast<int>(diffuse));
    for (; i + 4 <= n; i += 4) store_x4(dst + i, multiply_x4(load_x4(src + i), d));
    for (; i < n; ++i) store_x1(dst + i, multiply_x4(load_x1(src + i), d));
}

void shade_graded_sse2(u32* dst, const u32* src, const u32* colours, int n, int i) {
    for (; i + 4 <= n; i += 4) store_x4(dst + i, multiply_x4(load_x4(src + i), load_x4(colours + i)));
    for (; i < n; ++i) store_x1(dst + i, multiply_x4(load_x1(src + i), load_x1(colours + i)));
}

void copy_sse2(u32* dst, const u32* src, int n, int i) {
    for (; i + 4 <= n; i += 4) store_x4(dst + i, _mm_or_si128(load_x4(src + i), kAlpha4));
    for (; i < n; ++i) dst[i] = src[i] | 0xFF000000u;
}

// --- AVX2: eight pixels per vector (unpack and pack work within each half, so
// the pixel order comes back unchanged) ---------------------------------------

#define VT_AVX2 __attribute__((target("avx2")))

VT_AVX2 inline __m256i div255_x8(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}
VT_AVX2 inline __m256i load_x8(const u32* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
VT_AVX2 inline void store_x8(u32* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
VT_AVX2 inline __m256i alpha_x8() { return _mm256_set1_epi32(static_cast<int>(0xFF000000u)); }

VT_AVX2 inline __m256i blend_lanes_x8(__m256i s, __m256i d) {
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m256i ia = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    return div255_x8(_mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, ia)));
}

VT_AVX2 inline __m256i blend_x8(__m256i s, __m256i d) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i lo = blend_lanes_x8(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
    __m256i hi = blend_lanes_x8(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
    const __m256i clear = _mm256_cmpeq_epi32(_mm256_and_si256(s, alpha_x8()), zero);
    return _mm256_or_si256(_mm256_packus_epi16(lo, hi), _mm256_andnot_si256(clear, alpha_x8()));
}

// All eight alphas 0 / all eight 255, each one test of the alpha bytes.
VT_AVX2 inline bool all_clear_x8(__m256i s) { return _mm256_testz_si256(s, alpha_x8()) != 0; }
VT_AVX2 inline bool all_opaque_x8(__m256i s) { return _mm256_testc_si256(s, alpha_x8()) != 0; }

VT_AVX2 inline __m256i multiply_x8(__m256i s, __m256i f) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i lo = div255_x8(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(f, zero)));
    __m256i hi = div255_x8(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(f, zero)));
    return _mm256_packus_epi16(lo, hi);
}

// As shade_blend_sse2, eight texels at a time; the last few go four or one at a time.
template <bool kWhite>
VT_AVX2 inline void shade_blend_avx2(u32* dst, const u32* src, int n, __m256i diffuse) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i s = load_x8(src + i);
        if (!kWhite) s = multiply_x8(s, diffuse);
        if (all_clear_x8(s)) continue;  // nothing drawn
        store_x8(dst + i, all_opaque_x8(s) ? s : blend_x8(s, load_x8(dst + i)));
    }
    shade_blend_sse2<kWhite>(dst, src, n, i, _mm256_castsi256_si128(diffuse));
}

VT_AVX2 void blend_avx2(u32* dst, const u32* src, int n) { shade_blend_avx2<true>(dst, src, n, __m256i{}); }

template <bool kWhite>
VT_AVX2 void shade_blend_rows_avx2(u32* dst, int pitch, const u32* const* src_rows, int rows, int n, u32 diffuse) {
    const __m256i d = _mm256_set1_epi32(static_cast<int>(diffuse));
    for (int r = 0; r < rows; ++r, dst += pitch) shade_blend_avx2<kWhite>(dst, src_rows[r], n, d);
}

VT_AVX2 void fill_blend_avx2(u32* dst, int n, u32 colour) {
    const u16 sa = static_cast<u16>(colour >> 24);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i source_lanes = _mm256_mullo_epi16(
        _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(colour)), zero), _mm256_set1_epi16(static_cast<short>(sa)));
    const __m256i ia = _mm256_set1_epi16(static_cast<short>(255 - sa));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i d = load_x8(dst + i);
        __m256i lo = div255_x8(_mm256_add_epi16(source_lanes, _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), ia)));
        __m256i hi = div255_x8(_mm256_add_epi16(source_lanes, _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), ia)));
        store_x8(dst + i, _mm256_or_si256(_mm256_packus_epi16(lo, hi), alpha_x8()));
    }
    fill_blend_sse2(dst, n, colour, i);
}

VT_AVX2 void shade_avx2(u32* dst, const u32* src, u32 diffuse, int n) {
    const __m256i d = _mm256_set1_epi32(static_cast<int>(diffuse));
    int i = 0;
    for (; i + 8 <= n; i += 8) store_x8(dst + i, multiply_x8(load_x8(src + i), d));
    shade_sse2(dst, src, diffuse, n, i);
}

VT_AVX2 void shade_graded_avx2(u32* dst, const u32* src, const u32* colours, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) store_x8(dst + i, multiply_x8(load_x8(src + i), load_x8(colours + i)));
    shade_graded_sse2(dst, src, colours, n, i);
}

VT_AVX2 void copy_avx2(u32* dst, const u32* src, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) store_x8(dst + i, _mm256_or_si256(load_x8(src + i), alpha_x8()));
    copy_sse2(dst, src, n, i);
}

#undef VT_AVX2

bool use_avx2() { return g_span_level == SpanLevel::avx2 && g_avx2_supported; }

}  // namespace

void copy_span(u32* dst, const u32* src, int n) {
    if (use_avx2()) copy_avx2(dst, src, n);
    else copy_sse2(dst, src, n, 0);
}

void blend_span(u32* dst, const u32* src, int n) {
    // Pictures are mostly wholly opaque or wholly clear: such runs are a copy or
    // nothing (the blend would give the same pixels), and the blend is done only
    // where it changes something.
    if (use_avx2()) blend_avx2(dst, src, n);
    else blend_sse2(dst, src, n);
}

void shade_blend_rows(u32* dst, int pitch, const u32* const* src_rows, int rows, int n, u32 diffuse) {
    const bool white = diffuse == 0xFFFFFFFFu;  // leaves every texel as it is
    if (use_avx2()) {
        if (white) shade_blend_rows_avx2<true>(dst, pitch, src_rows, rows, n, diffuse);
        else shade_blend_rows_avx2<false>(dst, pitch, src_rows, rows, n, diffuse);
    } else {
        if (white) shade_blend_rows_sse2<true>(dst, pitch, src_rows, rows, n, diffuse);
        else shade_blend_rows_sse2<false>(dst, pitch, src_rows, rows, n, diffuse);
    }
}

void fill_span(u32* dst, int n, u32 colour, bool blend) {
    const u32 sa = colour >> 24;
    if (!blend || sa == 255) {
        std::fill(dst, dst + n, colour | 0xFF000000u);
        return;
    }
    if (sa == 0) return;
    // The source's share is the same for every pixel; 0 < sa < 255 makes every result opaque.
    if (use_avx2()) fill_blend_avx2(dst, n, colour);
    else fill_blend_sse2(dst, n, colour, 0);
}

void shade_span(u32* dst, const u32* src, u32 diffuse, int n) {
    if (use_avx2()) shade_avx2(dst, src, diffuse, n);
    else shade_sse2(dst, src, diffuse, n, 0);
}

void shade_graded_span(u32* dst, const u32* src, const u32* colours, int n) {
    if (use_avx2()) shade_graded_avx2(dst, src, colours, n);
    else shade_graded_sse2(dst, src, colours, n, 0);
}

}  // namespace soft
