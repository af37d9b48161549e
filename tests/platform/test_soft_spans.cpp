// The rasteriser's pixel runs: every channel, alpha and diffuse value gives the
// exact rounding, and runs of any length and mix of alphas match one pixel at a time.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "soft/soft_spans.h"

namespace {

u32 channel(u32 p, int shift) { return (p >> shift) & 255; }

// round(x / 255); 255 is odd, so there are no ties.
u32 round255(u32 x) { return (2 * x + 255) / 510; }

// Source alpha over the frame, one pixel, written from the rule alone.
u32 blend_reference(u32 dst, u32 src) {
    u32 a = src >> 24;
    if (a == 0) return dst;
    u32 out = 0xFF000000u;
    for (int shift : {0, 8, 16}) out |= round255(channel(src, shift) * a + channel(dst, shift) * (255 - a)) << shift;
    return out;
}

u32 shade_reference(u32 texel, u32 diffuse) {
    u32 out = 0;
    for (int shift : {0, 8, 16, 24}) out |= round255(channel(texel, shift) * channel(diffuse, shift)) << shift;
    return out;
}

// Every case runs on both vector widths: SSE2 and, where the processor has it, AVX2.
class SoftSpans : public testing::TestWithParam<soft::SpanLevel> {
protected:
    void SetUp() override {
        if (GetParam() == soft::SpanLevel::avx2 && !soft::span_avx2_supported()) GTEST_SKIP() << "no AVX2 here";
        saved_ = soft::g_span_level;
        soft::g_span_level = GetParam();
    }
    void TearDown() override { soft::g_span_level = saved_; }

private:
    soft::SpanLevel saved_ = soft::SpanLevel::sse2;
};

INSTANTIATE_TEST_SUITE_P(Widths, SoftSpans, testing::Values(soft::SpanLevel::sse2, soft::SpanLevel::avx2),
                         [](const testing::TestParamInfo<soft::SpanLevel>& info) {
                             return info.param == soft::SpanLevel::avx2 ? "Avx2" : "Sse2";
                         });

TEST_P(SoftSpans, BlendRoundsExactlyForEverySourceFrameAndAlpha) {
    // Per row: one alpha and source value s; frame value i along the row. Red meets
    // (s, i), green (i, s), blue (255 - s, 255 - i): every pair in every lane.
    std::vector<u32> src(256), dst(256), want(256);
    for (u32 a = 0; a < 256; ++a)
        for (u32 s = 0; s < 256; ++s) {
            for (u32 i = 0; i < 256; ++i) {
                src[i] = a << 24 | s << 16 | i << 8 | (255 - s);
                dst[i] = (s ^ i) << 24 | i << 16 | s << 8 | (255 - i);
                want[i] = blend_reference(dst[i], src[i]);
            }
            soft::blend_span(dst.data(), src.data(), 256);
            ASSERT_EQ(dst, want) << "alpha " << a << " source " << s;
        }
}

TEST_P(SoftSpans, FillRoundsExactlyForEveryColourFrameAndAlpha) {
    std::vector<u32> dst(256), want(256);
    for (u32 a = 0; a < 256; ++a)
        for (u32 s = 0; s < 256; ++s) {
            u32 colour = a << 24 | s << 16 | (255 - s) << 8 | s;
            for (u32 i = 0; i < 256; ++i) {
                dst[i] = (s ^ i) << 24 | i << 16 | i << 8 | (255 - i);
                want[i] = blend_reference(dst[i], colour);
            }
            soft::fill_span(dst.data(), 256, colour, true);
            ASSERT_EQ(dst, want) << "alpha " << a << " colour " << s;
        }
    soft::fill_span(dst.data(), 256, 0x40123456u, false);
    EXPECT_EQ(dst, std::vector<u32>(256, 0xFF123456u)) << "no blending: the colour, opaque";
}

TEST_P(SoftSpans, ShadeRoundsExactlyForEveryTexelAndDiffuse) {
    std::vector<u32> src(256), out(256), graded(256), colours(256), want(256);
    for (u32 d = 0; d < 256; ++d) {
        u32 diffuse = d << 24 | (255 - d) << 16 | d << 8 | (d ^ 0x5A);
        for (u32 i = 0; i < 256; ++i) {
            src[i] = i << 24 | i << 16 | (255 - i) << 8 | i;
            colours[i] = diffuse;
            want[i] = shade_reference(src[i], diffuse);
        }
        soft::shade_span(out.data(), src.data(), diffuse, 256);
        ASSERT_EQ(out, want) << "diffuse " << d;
        soft::shade_graded_span(graded.data(), src.data(), colours.data(), 256);
        ASSERT_EQ(graded, want) << "graded, diffuse " << d;
        soft::shade_span(src.data(), src.data(), diffuse, 256);
        ASSERT_EQ(src, want) << "in place, diffuse " << d;
    }
}

TEST_P(SoftSpans, RunsOfAnyLengthAndMixOfAlphasMatchPixelByPixel) {
    // Clear and opaque stretches broken by partial texels, as in pictures and glyphs,
    // at every length and start (whole vectors taken together, the ends one by one).
    std::mt19937 rng(777);
    for (int round = 0; round < 2000; ++round) {
        int n = static_cast<int>(rng() % 40), start = static_cast<int>(rng() % 3);
        std::vector<u32> src(48), dst(48), colours(48);
        u32 alpha = 0;
        for (int i = 0; i < 48; ++i) {
            if (rng() % 6 == 0) alpha = rng() % 3 == 0 ? 0 : rng() % 3 == 0 ? 255 : rng() & 255;
            src[i] = alpha << 24 | (rng() & 0xFFFFFF);
            dst[i] = rng();
            colours[i] = rng();
        }
        std::vector<u32> want = dst, blended = dst;
        for (int i = start; i < start + n; ++i) want[i] = blend_reference(dst[i], src[i]);
        soft::blend_span(blended.data() + start, src.data() + start, n);
        ASSERT_EQ(blended, want) << "round " << round;
        std::vector<u32> copied = dst, shaded = dst, graded = dst;
        want = dst;
        for (int i = start; i < start + n; ++i) want[i] = src[i] | 0xFF000000u;
        soft::copy_span(copied.data() + start, src.data() + start, n);
        ASSERT_EQ(copied, want) << "round " << round;
        u32 diffuse = rng();
        std::vector<u32> want_shaded = dst, want_graded = dst;
        for (int i = start; i < start + n; ++i) {
            want_shaded[i] = shade_reference(src[i], diffuse);
            want_graded[i] = shade_reference(src[i], colours[i]);
        }
        soft::shade_span(shaded.data() + start, src.data() + start, diffuse, n);
        soft::shade_graded_span(graded.data() + start, src.data() + start, colours.data() + start, n);
        ASSERT_EQ(shaded, want_shaded) << "round " << round;
        ASSERT_EQ(graded, want_graded) << "round " << round;
        std::vector<u32> filled = dst;
        want = dst;
        u32 colour = src[start];
        for (int i = start; i < start + n; ++i) want[i] = blend_reference(dst[i], colour);
        soft::fill_span(filled.data() + start, n, colour, true);
        ASSERT_EQ(filled, want) << "round " << round;
    }
}

TEST_P(SoftSpans, RowsShadeAndBlendInOnePassAsPixelByPixel) {
    // Several frame rows a pitch apart, each from its own texel row (as rows wrap
    // round a texture), at every width with white, alpha-only and other diffuse.
    std::mt19937 rng(4242);
    constexpr int kPitch = 50, kRows = 5;
    for (int round = 0; round < 2000; ++round) {
        const int n = static_cast<int>(rng() % 41), start = static_cast<int>(rng() % 4);
        std::vector<std::vector<u32>> texel_rows(kRows, std::vector<u32>(48));
        u32 alpha = 0;
        for (auto& row : texel_rows)
            for (u32& t : row) {
                if (rng() % 6 == 0) alpha = rng() % 3 == 0 ? 0 : rng() % 3 == 0 ? 255 : rng() & 255;
                t = alpha << 24 | (rng() & 0xFFFFFF);
            }
        const u32 diffuses[] = {0xFFFFFFFFu, 0xFF000000u, static_cast<u32>(rng() & 0xFF000000u) | 0xFFFFFFu, static_cast<u32>(rng())};
        const u32 diffuse = diffuses[round % 4];
        std::vector<u32> frame(kPitch * kRows);
        for (u32& p : frame) p = rng();
        std::vector<u32> want = frame;
        const u32* sources[kRows];
        for (int r = 0; r < kRows; ++r) {
            sources[r] = texel_rows[(r * 3) % kRows].data();  // out of order, as a wrapped texture reads
            for (int i = 0; i < n; ++i)
                want[r * kPitch + start + i] =
                    blend_reference(frame[r * kPitch + start + i], shade_reference(sources[r][i], diffuse));
        }
        soft::shade_blend_rows(frame.data() + start, kPitch, sources, kRows, n, diffuse);
        ASSERT_EQ(frame, want) << "round " << round << ", diffuse " << std::hex << diffuse;
    }
}

}  // namespace
