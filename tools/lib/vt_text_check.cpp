// The assembler's check of script texts against what the message layout reads.
#include "vt_text_check.h"

#include <cstring>

#include "gfx/txt_layout.h"

namespace {

// The colour letters the layout gives a colour; any other letter after 'c'
// would be stepped over silently, hiding a typing mistake.
constexpr char kColourLetters[] = "wyrgb";

// The bytes a control code or a character at i takes, 0 when none starts there.
size_t showable_bytes(const std::string& sjis, size_t i) {
    if (i + 1 >= sjis.size()) return 0;
    const char first = sjis[i], second = sjis[i + 1];
    if (first == '|' && second == '|') return 2;
    if (first == 'c' && second != '\0' && std::strchr(kColourLetters, second) != nullptr) return 2;
    const u16 code = static_cast<u16>(static_cast<u8>(first) << 8 | static_cast<u8>(second));
    return txt_is_grid_code(code) ? 2 : 0;
}

}  // namespace

int vt_first_unshowable_text_byte(const std::string& sjis, const std::vector<bool>& written_as_escape) {
    size_t i = 0;
    while (i < sjis.size()) {
        if (i < written_as_escape.size() && written_as_escape[i]) {
            ++i;
            continue;
        }
        const size_t bytes = showable_bytes(sjis, i);
        if (bytes == 0) return static_cast<int>(i);
        i += bytes;
    }
    return -1;
}
