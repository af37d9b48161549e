// Where the 640x480 frame lies in a window of any size (letterboxed, aspect
// kept), and window coordinates mapped back onto the frame.
#include "sdl_state.h"

namespace sdl {

FrameRect frame_rect(int window_w, int window_h) {
    FrameRect r;
    if (window_w <= 0 || window_h <= 0) return r;
    // The largest 4:3 rectangle that fits, centred (black bars elsewhere).
    if (window_w * 480 <= window_h * 640) {
        r.w = window_w;
        r.h = window_w * 480 / 640;
    } else {
        r.h = window_h;
        r.w = window_h * 640 / 480;
    }
    r.x = (window_w - r.w) / 2;
    r.y = (window_h - r.h) / 2;
    return r;
}

namespace {
// Rounds towards minus infinity, so a point left of or above the frame never maps onto its edge.
int floor_div(int a, int b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }
}  // namespace

void window_to_frame(int wx, int wy, int window_w, int window_h, int* fx, int* fy) {
    FrameRect r = frame_rect(window_w, window_h);
    *fx = floor_div((wx - r.x) * 640, r.w);
    *fy = floor_div((wy - r.y) * 480, r.h);
}

}  // namespace sdl
