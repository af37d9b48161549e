// LZS decoding edge cases, the decoded-size bound and encoder round trips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "content/arc_loader.h"
#include "vt_lzs.h"

namespace {

// Builds an LZS block by hand: "LZS" and its terminating zero fill the first 4 bytes, the declared
// size is stored in host byte order at offset 4, and the stream starts at offset 8.
std::vector<u8> lzs_block(u32 decoded_size, const std::vector<u8>& stream) {
    std::vector<u8> block(8 + stream.size());
    std::memcpy(block.data(), "LZS", 4);
    std::memcpy(block.data() + 4, &decoded_size, 4);
    std::copy(stream.begin(), stream.end(), block.begin() + 8);
    return block;
}

// Decodes into a buffer with guard bytes after the decoded size, checking they stay.
std::string decode(const std::vector<u8>& block, u32* produced_out = nullptr) {
    const u32 decoded = arc_lzs_decoded_size(block.data());
    // Sixteen guard bytes of 0xAA follow the declared size. Any write past it shows up as a
    // changed guard.
    std::vector<u8> out(decoded + 16, 0xAA);
    u32 produced = arc_lzs_decompress(out.data(), block.data(), static_cast<u32>(block.size()));
    for (size_t i = decoded; i < out.size(); ++i) EXPECT_EQ(out[i], 0xAA) << "written past the decoded size at " << i;
    if (produced_out != nullptr) *produced_out = produced;
    // Returns every declared byte, including any beyond what the stream produced.
    return std::string(out.begin(), out.begin() + decoded);
}

// `produced` is the count arc_lzs_decompress returns, which can fall short of `decoded_size`. The
// expected text shows the remaining declared bytes as zeros.
struct DecodeCase {
    const char* name;
    u32 decoded_size;
    std::vector<u8> stream;
    std::string expected;
    u32 produced;
};

// Lets gtest print a case by its name alone.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class LzsDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(LzsDecode, ProducesExpectedBytes) {
    const DecodeCase& c = GetParam();
    u32 produced = 0;
    const std::vector<u8> block = lzs_block(c.decoded_size, c.stream);
    EXPECT_EQ(decode(block, &produced), c.expected);
    EXPECT_EQ(produced, c.produced);
    // The size-only function must report the same count that decoding produced.
    EXPECT_EQ(arc_lzs_output_size(block.data(), static_cast<u32>(block.size())), c.produced);
}

// Position 0xFDC = 4,060; the write position starts at 0xFEE.
INSTANTIATE_TEST_SUITE_P(
    Cases, LzsDecode,
    ::testing::Values(
        DecodeCase{"RefToUnwrittenRingGivesSpaces", 3, {0x00, 0xDC, 0xF0}, "   ", 3},
        DecodeCase{"RefThenStreamEndsZeroFills", 8, {0x00, 0xDC, 0xF0}, std::string("   \0\0\0\0\0", 8), 3},
        DecodeCase{"OverlapRepeatsLastByte", 19, {0x01, 'A', 0xEE, 0xFF}, std::string(19, 'A'), 19},
        DecodeCase{"StopsMidReference", 7, {0x03, 'A', 'B', 0xEE, 0xFF}, "ABABABA", 7},
        DecodeCase{"LiteralsAcrossTwoGroups", 9, {0xFF, '1', '2', '3', '4', '5', '6', '7', '8', 0x01, '9'},
                   "123456789", 9},
        DecodeCase{"DistanceZeroAtStartGivesSpaces", 5, {0x00, 0xEE, 0xF2}, "     ", 5},
        DecodeCase{"DistanceZeroLaterGivesSpaces", 4, {0x01, 'X', 0xEF, 0xF0}, "X   ", 4},
        DecodeCase{"FlagWithoutTokenStops", 4, {0x01}, std::string(4, '\0'), 0},
        DecodeCase{"HalfReferenceStops", 4, {0x01, 'Q', 0xEE}, std::string("Q\0\0\0", 4), 1},
        DecodeCase{"EmptyStream", 2, {}, std::string(2, '\0'), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LzsDecode, ReferenceToBytesWrittenAWholeRingAgo) {
    // 4,096 literals 0..255 repeating, then a reference to the write position (distance 0):
    // a ring holds there the byte written 4,096 bytes earlier.
    std::vector<u8> stream;
    // Writes a flag byte of 0xFF before every eight literals, so all 4,096 tokens are literals.
    // Literal i is i * 7 truncated to a byte.
    for (int i = 0; i < 4096; ++i) {
        if (i % 8 == 0) stream.push_back(0xFF);
        stream.push_back(static_cast<u8>(i * 7));
    }
    // (0xFEE + 4096) % 4096 is 0xFEE, where the first literal was written. After 4,096 literals
    // the ring has wrapped once, so that slot holds output byte 0.
    const u32 position = (0xFEE + 4096) % 4096;
    stream.push_back(0x00);
    stream.push_back(static_cast<u8>(position & 0xFF));
    // The position's top four bits go in the high nibble of the second byte, and 2 in its low
    // nibble. With 4,099 declared and 4,096 already written, three more bytes come from this
    // reference.
    stream.push_back(static_cast<u8>((position >> 8) << 4 | 2));
    std::string out = decode(lzs_block(4099, stream));
    ASSERT_EQ(out.size(), 4099u);
    EXPECT_EQ(out.substr(4096), out.substr(0, 3));
}

TEST(LzsDecode, BlockShorterThanHeaderProducesNothing) {
    // Five bytes, shorter than the 8-byte header. Both functions must report 0 and leave out
    // untouched.
    const std::vector<u8> block = {'L', 'Z', 'S', 0, 5};
    u8 out[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(arc_lzs_output_size(block.data(), static_cast<u32>(block.size())), 0u);
    EXPECT_EQ(arc_lzs_decompress(out, block.data(), static_cast<u32>(block.size())), 0u);
    EXPECT_EQ(out[0], 1);
}

// Builds the densest stream of a length: every token a reference of 18 bytes, a
// single leftover byte a literal.
std::vector<u8> densest_stream(u32 length) {
    std::vector<u8> stream;
    while (stream.size() < length) {
        size_t flag_at = stream.size();
        stream.push_back(0);
        for (int bit = 0; bit < 8 && stream.size() < length; ++bit) {
            // A reference takes two bytes, so only a final single byte falls back to a literal.
            // For length 17, one flag byte and eight references produce 8 * 18 = 144 bytes.
            if (length - stream.size() >= 2) {
                stream.push_back(0xEE);
                stream.push_back(0xFF);
            } else {
                stream[flag_at] |= static_cast<u8>(1 << bit);
                stream.push_back('x');
            }
        }
    }
    return stream;
}

TEST(LzsBound, IsExactlyWhatTheDensestStreamProduces) {
    EXPECT_EQ(arc_lzs_max_decoded_size(0), 0u);
    EXPECT_EQ(arc_lzs_max_decoded_size(8), 0u);
    // A 17-byte stream is one group of eight references, matching the densest stream's 144 bytes.
    EXPECT_EQ(arc_lzs_max_decoded_size(8 + 17), 144u);
    for (u32 length = 1; length <= 60; ++length) {
        const u64 bound = arc_lzs_max_decoded_size(8 + length);
        // The header declares 50 more than the bound, so decoding stops where the stream ends
        // rather than at the declared size.
        std::vector<u8> block = lzs_block(static_cast<u32>(bound) + 50, densest_stream(length));
        std::vector<u8> out(bound + 50);
        EXPECT_EQ(arc_lzs_decompress(out.data(), block.data(), static_cast<u32>(block.size())), bound)
            << "stream length " << length;
        EXPECT_EQ(arc_lzs_output_size(block.data(), static_cast<u32>(block.size())), bound) << "stream length " << length;
    }
}

// Compresses `data` and checks the block: it is recognised as LZS, its header declares the input's
// size, and the size bound covers that size. Decoding must return exactly the input's size and
// leave the one extra 0xAA byte untouched.
std::vector<u8> round_trip(const std::vector<u8>& data, size_t* compressed_size = nullptr) {
    std::vector<u8> block = vt_lzs_compress(data.data(), data.size());
    if (compressed_size != nullptr) *compressed_size = block.size();
    EXPECT_TRUE(arc_is_lzs(block.data(), static_cast<u32>(block.size())));
    EXPECT_EQ(arc_lzs_decoded_size(block.data()), data.size());
    EXPECT_LE(data.size(), arc_lzs_max_decoded_size(static_cast<u32>(block.size())));
    std::vector<u8> out(data.size() + 1, 0xAA);
    EXPECT_EQ(arc_lzs_decompress(out.data(), block.data(), static_cast<u32>(block.size())), data.size());
    EXPECT_EQ(out.back(), 0xAA);
    out.pop_back();
    return out;
}

TEST(LzsRoundTrip, RandomData) {
    std::mt19937 random(12345);
    // Random bytes at sizes around 18 and 4,096, plus one larger input, from a fixed seed so every
    // run sees the same data.
    for (size_t size : {0u, 1u, 2u, 3u, 17u, 18u, 19u, 4095u, 4096u, 4097u, 70000u}) {
        std::vector<u8> data(size);
        for (u8& b : data) b = static_cast<u8>(random());
        EXPECT_EQ(round_trip(data), data) << "size " << size;
    }
}

TEST(LzsRoundTrip, RepetitiveDataCompresses) {
    std::mt19937 random(777);
    std::vector<std::vector<u8>> inputs;
    inputs.push_back(std::vector<u8>(20000, 0x00));
    inputs.push_back(std::vector<u8>(20000, 0x20));  // matches the ring's initial spaces
    std::vector<u8> pattern;
    for (int i = 0; i < 30000; ++i) pattern.push_back(static_cast<u8>("abcdefg"[i % 7]));
    inputs.push_back(pattern);
    // Runs of random lengths and values, and repeats from far back in the window.
    std::vector<u8> runs;
    while (runs.size() < 50000) runs.insert(runs.end(), 1 + random() % 40, static_cast<u8>(random() % 4));
    inputs.push_back(runs);
    for (const std::vector<u8>& data : inputs) {
        size_t compressed = 0;
        EXPECT_EQ(round_trip(data, &compressed), data);
        // Each repetitive input must shrink to under a third of its size.
        EXPECT_LT(compressed, data.size() / 3);
    }
}

}  // namespace

namespace {

// Random token streams (any flags, any references, cut anywhere) decode exactly
// as the plain ring decoder does them: the fast paths change no byte.
TEST(LzsDecode, AgreesWithThePlainRingDecoderOnRandomStreams) {
    std::mt19937 random(16);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        // Streams of up to 2,999 random bytes, decoded as arbitrary flags and tokens.
        std::vector<u8> stream(random() % 3000);
        for (u8& b : stream) b = static_cast<u8>(random());
        // Some rounds favour references near the write position (long overlaps).
        if (round % 3 == 0)
            for (size_t i = 0; i < stream.size(); i += 3) stream[i] = static_cast<u8>(random() % 4 == 0 ? 0xFF : 0);
        // The declared size is drawn independently of the stream, so it is sometimes more and
        // sometimes less than the stream can give.
        const u32 decoded = random() % 9000;
        const std::vector<u8> block = lzs_block(decoded, stream);
        // Both buffers carry one extra 0xAA byte, and the two buffers are compared whole, guard
        // included.
        std::vector<u8> fast(decoded + 1, 0xAA), plain(decoded + 1, 0xAA);
        const u32 fast_produced = arc_lzs_decompress(fast.data(), block.data(), static_cast<u32>(block.size()));
        const u32 plain_produced = vt_lzs_decode_reference(plain.data(), block.data(), static_cast<u32>(block.size()));
        ASSERT_EQ(fast_produced, plain_produced);
        ASSERT_EQ(fast, plain);
        ASSERT_EQ(arc_lzs_output_size(block.data(), static_cast<u32>(block.size())), plain_produced);
    }
}

}  // namespace
