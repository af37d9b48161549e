// The window system's report of the modifiers at a key press, kept for the
// key-down SDL makes of it. SDL hands on each event of the window system's
// own just before what it makes of it, so a report is the very next event's
// only: the keys SDL brings down itself, when the window gets the keyboard
// back, come later, after other events of the window system's, and have no
// report of their own.
#pragma once

#include <optional>

#include "plat_types.h"

namespace sdl {

struct PressReports {
    u64 events_taken = 0;  // SDL events taken so far
    u64 report_event = 0;  // how many had been taken when the last report came
    // Alt at the press the last event of the window system's reported;
    // nothing when that event was no key press or did not say.
    std::optional<bool> alt_at_press;
};

// Every event SDL hands on is counted as it is taken, before it is looked at.
void count_event_taken(PressReports& reports);
// An event of the window system's own was taken: a key press with its Alt, or
// anything else (nothing).
void note_window_system_event(PressReports& reports, std::optional<bool> alt_at_press);
// Alt at the press the event being taken was made of, if the window system reported it.
std::optional<bool> alt_at_this_press(const PressReports& reports);

}  // namespace sdl
