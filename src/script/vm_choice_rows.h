// The glyphs of the shown rows of an open choice list, kept for recolouring.
#pragma once

#include "plat_types.h"

constexpr int kChoiceRowsShown = 4;

struct ChoiceRowGlyphs {
    s32 shown;         // 1 when the row holds a choice
    s32 choice_index;  // the choice slot shown in the row, 0-11
    s32 first_glyph;   // glyph indexes [first, end) of the row's number and text
    s32 end_glyph;
};

// Per list: rebuilt whenever the choice list is drawn.
extern ChoiceRowGlyphs g_choice_rows[kChoiceRowsShown];
