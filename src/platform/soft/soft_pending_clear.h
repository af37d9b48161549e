// A clear of the frame that is carried out lazily: each row is filled with the
// clear colour only where no opaque drawing covers it. A frame that starts
// with an opaque background (most frames of the game) then costs no clear.
//
// A row stays pending while every pixel written into it so far was written
// opaque (its old value did not matter); the covered pixels form one run
// [lo, hi). A drawing that reads the frame (blending) settles the row first,
// and so does any reader of the whole frame.
#pragma once

#include <vector>

#include "plat_types.h"

namespace soft {

struct PendingClear {
    u32 colour = 0;
    int pending_rows = 0;        // rows not yet settled; 0: nothing pending
    std::vector<u8> pending;     // per row: 1 while the row is not settled
    std::vector<s32> lo, hi;     // per pending row: the covered run, empty when lo == hi
};

// Marks every row of a width x height frame as cleared to colour, lazily.
void pending_clear_start(PendingClear& p, u32 colour, int height);
// Fills the row's uncovered pixels with the clear colour; the row is settled.
void pending_clear_settle_row(PendingClear& p, u32* pixels, int width, int y);
// Settles every pending row.
void pending_clear_settle_all(PendingClear& p, u32* pixels, int width);
// [x0, x1) of row y is about to be written opaque: the row may stay pending.
void pending_clear_cover(PendingClear& p, u32* pixels, int width, int y, int x0, int x1);

inline bool row_pending(const PendingClear* p, int y) {
    return p != nullptr && p->pending_rows != 0 && p->pending[static_cast<size_t>(y)] != 0;
}

}  // namespace soft
