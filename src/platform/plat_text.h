// Text encodings at the platform boundary. The game keeps every text in
// Shift-JIS (code page 932); terminals, SDL and fontconfig want UTF-8.
#pragma once

#include <string>

#include "plat_types.h"

// Converts Shift-JIS (CP932) bytes to UTF-8. Bytes that do not convert become U+FFFD.
std::string plat_sjis_to_utf8(const std::string& sjis);
// Converts UTF-8 to Shift-JIS (CP932); false when a character has no CP932 form.
bool plat_utf8_to_sjis(const std::string& utf8, std::string& sjis_out);
// Unicode code point of one Shift-JIS character (one or two bytes), or 0 when it has none.
u32 plat_sjis_char_to_unicode(u16 sjis_code);
