// The choice list: the glyphs of its visible rows, kept for recolouring.
#pragma once

#include "plat_types.h"

constexpr int kChoiceVisibleRows = 4;

struct ChoiceRowGlyphs {
    s32 shown;         // 1 when the row holds a choice
    s32 choice_index;  // the choice slot shown on the row
    s32 first_glyph;   // glyph numbers of the row's number and text
    s32 end_glyph;
};

// Per choice list: filled while the list is laid out, meaningful while it is open.
extern ChoiceRowGlyphs g_choice_rows[kChoiceVisibleRows];
