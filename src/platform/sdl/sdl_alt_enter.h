// Whether an Enter press is Alt+Enter, the display toggle. The window system
// tells, with each key press it reports, the modifiers held at that press.
// SDL's own modifier state runs ahead of the key events still queued: it takes
// in every key it has read so far, and when the window gets the keyboard back
// it sets itself in line with the keyboard as it is now. So Alt can be up in
// SDL's state at an Enter that was pressed with it, and down already, for the
// next Alt+Enter, at an Enter repeat that came after Alt was let go.
#pragma once

#include <optional>

namespace sdl {

struct EnterPress {
    // Alt as the window system reported it at this press; nothing when the
    // press has no report of its own (SDL made it up, as for the keys still
    // held when the window gets the keyboard back).
    std::optional<bool> alt_at_press;
    bool sdl_alt = false;  // Alt in SDL's state, at the press or now
    // An Alt press follows at the same moment: the keys held come down again
    // one by one in key-code order, Enter before Alt.
    bool alt_follows_at_once = false;
};

bool is_alt_enter(const EnterPress& press);

}  // namespace sdl
