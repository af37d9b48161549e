// LZS encoder: hash-chain match search with one step of lazy matching over the
// same ring the decoder uses (4,096 bytes of spaces, first write at 0xFEE).
#include "vt_lzs.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr int kRingSize = 4096;
constexpr int kRingStart = 0xFEE;
constexpr int kMinLength = 3;
constexpr int kMaxLength = 18;
// Farthest usable source: distance 4,096 would name the write position itself.
constexpr int kMaxDistance = kRingSize - 1;
constexpr int kHashBits = 14;
constexpr int kMaxChain = 256;

struct Match {
    int length = 0;
    int source = 0;  // index in the padded buffer
};

// The text the decoder sees: the ring's initial spaces, then the data.
struct Encoder {
    std::vector<u8> text;
    int start = kMaxDistance;     // index of the first data byte in text
    std::vector<int> head;        // newest position of each hash, or -1
    std::vector<int> previous;    // older position with the same hash, or -1
    int inserted = 0;             // positions [0, inserted) are in the chains

    explicit Encoder(const u8* data, size_t size)
        : text(static_cast<size_t>(kMaxDistance), 0x20), head(size_t{1} << kHashBits, -1) {
        text.insert(text.end(), data, data + size);
        previous.assign(text.size(), -1);
    }

    int hash(int at) const {
        u32 v = u32{text[at]} << 16 | u32{text[at + 1]} << 8 | text[at + 2];
        return static_cast<int>((v * 2654435761u) >> (32 - kHashBits));
    }

    // Adds every position before limit that has three bytes after it to the chains.
    void insert_up_to(int limit) {
        const int last = static_cast<int>(text.size()) - kMinLength;
        for (; inserted < limit; ++inserted) {
            if (inserted > last) continue;
            int h = hash(inserted);
            previous[inserted] = head[h];
            head[h] = inserted;
        }
    }

    Match longest_match(int at) {
        Match best;
        const int available = std::min(kMaxLength, static_cast<int>(text.size()) - at);
        if (available < kMinLength) return best;
        insert_up_to(at);
        int chain = kMaxChain;
        for (int candidate = head[hash(at)]; candidate >= 0 && at - candidate <= kMaxDistance && chain-- > 0;
             candidate = previous[candidate]) {
            int length = 0;
            while (length < available && text[candidate + length] == text[at + length]) ++length;
            if (length > best.length) {
                best.length = length;
                best.source = candidate;
                if (length == available) break;
            }
        }
        if (best.length < kMinLength) best.length = 0;
        return best;
    }
};

// Collects tokens into groups of a flag byte and up to eight tokens.
struct GroupWriter {
    std::vector<u8>& out;
    size_t flag_at = 0;
    int tokens = 8;

    void begin_token() {
        if (tokens == 8) {
            flag_at = out.size();
            out.push_back(0);
            tokens = 0;
        }
    }
    void literal(u8 byte) {
        begin_token();
        out[flag_at] |= static_cast<u8>(1u << tokens++);
        out.push_back(byte);
    }
    void reference(int position, int length) {
        begin_token();
        ++tokens;
        out.push_back(static_cast<u8>(position & 0xFF));
        out.push_back(static_cast<u8>((position >> 8) << 4 | (length - kMinLength)));
    }
};

}  // namespace

std::vector<u8> vt_lzs_compress(const u8* data, size_t size) {
    if (size > 0xFFFFFFFFu || size > static_cast<size_t>(INT32_MAX) - kRingSize)
        throw std::length_error("vt_lzs_compress: input too large");
    std::vector<u8> out = {'L', 'Z', 'S', 0,
                           static_cast<u8>(size), static_cast<u8>(size >> 8),
                           static_cast<u8>(size >> 16), static_cast<u8>(size >> 24)};
    Encoder encoder(data, size);
    GroupWriter writer{out};
    const int end = static_cast<int>(encoder.text.size());
    int at = encoder.start;
    Match match = encoder.longest_match(at);
    while (at < end) {
        // Lazy step: a longer match one byte later is worth a literal now.
        if (match.length > 0 && match.length < kMaxLength && at + 1 < end) {
            Match next = encoder.longest_match(at + 1);
            if (next.length > match.length) {
                writer.literal(encoder.text[at]);
                ++at;
                match = next;
                continue;
            }
        }
        if (match.length == 0) {
            writer.literal(encoder.text[at]);
            ++at;
        } else {
            // Ring position of the source: data index relative to the first write.
            int data_index = match.source - encoder.start;
            int position = ((kRingStart + data_index) % kRingSize + kRingSize) % kRingSize;
            writer.reference(position, match.length);
            at += match.length;
        }
        match = encoder.longest_match(at);
    }
    return out;
}
