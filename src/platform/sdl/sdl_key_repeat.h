// A held key repeats as a release and a press of it again at one moment. The
// window system's own pairing looks only at the very next event, so anything
// between the two (Alt let go while Enter repeats, the keys a display switch
// lets go and brings down again) makes the pair read as a real release and a
// new press: a held Alt+Enter would then reach the game as Enter once Alt is
// up. The pairing here looks past such events.
#pragma once

#include <span>

#include "plat_types.h"

namespace sdl {

// Events closer than this are one moment: no hand lets a key go and presses it
// again, or presses two keys one after the other, so fast.
constexpr u32 kSameMomentMs = 10;

struct KeyEvent {
    bool down = false;
    int scancode = 0;
    u32 timestamp_ms = 0;
};

// Whether the release of scancode at released_ms is the first half of a key
// repeat: the key events queued after it (in order) press the same key again
// at the same moment, before any other key is pressed.
bool release_is_repeat(int scancode, u32 released_ms, std::span<const KeyEvent> later);

}  // namespace sdl
