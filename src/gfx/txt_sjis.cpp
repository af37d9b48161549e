// Shift-JIS and the JIS X 0208 grid that the glyph cache is laid out by.
#include "gfx/txt_layout.h"

// A lead byte covers two JIS rows, and trail bytes 0x9F-0xFC pick the second. For example, 0x889F
// gives row (0x88-0x81)*2+1 = 15 and column 0, so the result is 0x3021.
u16 txt_sjis_to_jis(u16 sjis) {
    int s1 = sjis >> 8, s2 = sjis & 0xFF;
    int row = 0;
    if (s1 >= 0x81 && s1 <= 0x9F) row = s1 - 0x81;
    else if (s1 >= 0xE0 && s1 <= 0xEF) row = s1 - 0xC1;
    row *= 2;
    int col = 0;
    if (s2 >= 0x40 && s2 <= 0x7E) col = s2 - 0x40;
    else if (s2 >= 0x80 && s2 <= 0x9E) col = s2 - 0x41;
    else if (s2 >= 0x9F && s2 <= 0xFC) {
        col = s2 - 0x9F;
        row += 1;
    }
    return static_cast<u16>((row + 0x21) * 256 + (col + 0x21));
}

bool txt_is_grid_code(u16 sjis) {
    int s1 = sjis >> 8, s2 = sjis & 0xFF;
    bool lead = (s1 >= 0x81 && s1 <= 0x9F) || (s1 >= 0xE0 && s1 <= 0xEF);
    bool trail = (s2 >= 0x40 && s2 <= 0x7E) || (s2 >= 0x80 && s2 <= 0xFC);
    return lead && trail;
}

int txt_glyph_index(u16 sjis) {
    u16 jis = txt_sjis_to_jis(sjis);
    // Each row has 94 columns, so 0x3021 gives 15*94 + 0 = 1410.
    return ((jis >> 8) - 0x21) * 94 + ((jis & 0xFF) - 0x21);
}
