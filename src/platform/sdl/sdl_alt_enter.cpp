#include "sdl_alt_enter.h"

namespace sdl {

bool is_alt_enter(const EnterPress& press) {
    // The window system's word holds where it gave one.
    if (press.alt_at_press) return *press.alt_at_press;
    return press.sdl_alt || press.alt_follows_at_once;
}

}  // namespace sdl
