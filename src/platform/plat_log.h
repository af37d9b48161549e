// Diagnostic lines: the program's own messages about internal failures,
// written to standard output unchanged.
#pragma once

#include "plat_types.h"

// Writes text as it stands (Shift-JIS text is written as its bytes).
void plat_print(const char* text);
// printf-style formatting into one diagnostic write.
void plat_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
