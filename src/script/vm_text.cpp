// Small Shift-JIS text utilities shared by the script engine and the screens.
#include <cstring>

#include "script/vm_interp.h"

int vm_sjis_length(const char* text) {
    int length = 0;
    while (text[length] != 0) {
        if (static_cast<u8>(text[length]) >= 0x80) {
            // A lead byte right before the terminator is counted alone: never step over the NUL.
            if (text[length + 1] == 0) return length + 1;
            length += 2;
        } else {
            length += 1;
        }
    }
    return length;
}

void vm_copy_text(char* destination, const char* source, int n) {
    std::memcpy(destination, source, static_cast<size_t>(n));
    destination[n] = 0;
}
