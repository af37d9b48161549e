// Shift-JIS (CP932) <-> UTF-8 conversion over iconv.
#include "plat_text.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

#include "common/iconv_converters.h"

namespace {

// Converts with iconv; on an unconvertible byte either fails or substitutes.
bool convert(const char* to, const char* from, const std::string& in, std::string& out, bool substitute,
             const std::string& replacement, size_t skip) {
    core::keep_iconv_converters_loaded();
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    out.clear();
    // Room for four output bytes per input byte plus slack; if iconv still runs short (E2BIG), the
    // loop keeps what was written and continues with the same buffer emptied.
    std::vector<char> buffer(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    bool ok = true;
    while (src_left > 0) {
        char* dst = buffer.data();
        size_t dst_left = buffer.size();
        size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
        out.append(buffer.data(), static_cast<size_t>(dst - buffer.data()));
        // iconv returns (size_t)-1 only on failure; any other value means the rest of the input
        // was converted.
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) continue;
        if (!substitute) {
            ok = false;
            break;
        }
        out += replacement;
        // The skip is clamped to the bytes left, so a bad final byte cannot push src past the end.
        size_t n = src_left < skip ? src_left : skip;
        src += n;
        src_left -= n;
    }
    iconv_close(cd);
    return ok;
}

}  // namespace

std::string plat_sjis_to_utf8(const std::string& sjis) {
    std::string out;
    // Decoding substitutes one byte at a time, so it cannot fail, and its result is ignored.
    convert("UTF-8", "CP932", sjis, out, true, "\xEF\xBF\xBD", 1);
    return out;
}

bool plat_utf8_to_sjis(const std::string& utf8, std::string& sjis_out) {
    // Encoding is strict: an unmappable character makes the whole call return false.
    return convert("CP932", "UTF-8", utf8, sjis_out, false, "", 0);
}

u32 plat_sjis_char_to_unicode(u16 sjis_code) {
    std::string in;
    // A code above 0xFF is two bytes, lead byte first: 0x82A0 is fed as 0x82, 0xA0.
    if (sjis_code > 0xFF) in.push_back(static_cast<char>(sjis_code >> 8));
    in.push_back(static_cast<char>(sjis_code & 0xFF));
    std::string out;
    // One character gives exactly four UTF-32LE bytes; an invalid code, or input that yields more
    // or fewer characters, returns 0.
    if (!convert("UTF-32LE", "CP932", in, out, false, "", 0) || out.size() != 4) return 0;
    return static_cast<u32>(static_cast<u8>(out[0])) | static_cast<u32>(static_cast<u8>(out[1])) << 8 |
           static_cast<u32>(static_cast<u8>(out[2])) << 16 | static_cast<u32>(static_cast<u8>(out[3])) << 24;
}
