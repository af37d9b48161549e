// The lazy clear of the frame (see soft_pending_clear.h).
#include "soft/soft_pending_clear.h"

#include <algorithm>

namespace soft {

void pending_clear_start(PendingClear& p, u32 colour, int height) {
    p.colour = colour;
    p.pending.assign(static_cast<size_t>(height), 1);
    p.lo.assign(static_cast<size_t>(height), 0);
    p.hi.assign(static_cast<size_t>(height), 0);
    p.pending_rows = height;
}

// Only the pixels outside the covered run [lo, hi) get the clear colour; with width 640 and run
// [100, 300), [0, 100) and [300, 640) are filled.
void pending_clear_settle_row(PendingClear& p, u32* pixels, int width, int y) {
    const size_t i = static_cast<size_t>(y);
    if (p.pending[i] == 0) return;
    u32* row = pixels + i * static_cast<size_t>(width);
    std::fill(row, row + p.lo[i], p.colour);
    std::fill(row + p.hi[i], row + width, p.colour);
    p.pending[i] = 0;
    --p.pending_rows;
}

// The loop stops once pending_rows reaches 0, so rows after the last pending one are not visited.
void pending_clear_settle_all(PendingClear& p, u32* pixels, int width) {
    for (int y = 0; p.pending_rows != 0 && y < static_cast<int>(p.pending.size()); ++y)
        pending_clear_settle_row(p, pixels, width, y);
}

void pending_clear_cover(PendingClear& p, u32* pixels, int width, int y, int x0, int x1) {
    const size_t i = static_cast<size_t>(y);
    if (p.pending[i] == 0 || x0 >= x1) return;
    s32& lo = p.lo[i];
    s32& hi = p.hi[i];
    u32* row = pixels + i * static_cast<size_t>(width);
    // An empty run is simply replaced by the new one.
    if (lo == hi) {
        lo = x0, hi = x1;
    } else {
        // Keep one covered run: a gap between the runs gets its clear colour now.
        if (x1 < lo) std::fill(row + x1, row + lo, p.colour);
        if (x0 > hi) std::fill(row + hi, row + x0, p.colour);
        // For example, run [10, 20) and cover [30, 40) fill [20, 30) above, and the run becomes
        // [10, 40).
        lo = std::min(lo, x0);
        hi = std::max(hi, x1);
    }
    // A run over the whole row leaves nothing to fill, so the row is settled without writing a
    // pixel.
    if (lo == 0 && hi == width) {
        p.pending[i] = 0;
        --p.pending_rows;
    }
}

}  // namespace soft
