#include "sdl_key_repeat.h"

namespace sdl {

bool release_is_repeat(int scancode, u32 released_ms, std::span<const KeyEvent> later) {
    for (const KeyEvent& e : later) {
        if (e.timestamp_ms - released_ms > kSameMomentMs) return false;
        if (!e.down) continue;  // other keys let go between the two halves
        return e.scancode == scancode;
    }
    return false;
}

}  // namespace sdl
