/*
 * Taken events are counted so that a window-system report holds only for the event taken right
 * after it.
 */
#include "sdl_press_report.h"

namespace sdl {

void count_event_taken(PressReports& reports) { ++reports.events_taken; }

void note_window_system_event(PressReports& reports, std::optional<bool> alt_at_press) {
    reports.report_event = reports.events_taken;
    reports.alt_at_press = alt_at_press;
}

std::optional<bool> alt_at_this_press(const PressReports& reports) {
    // E.g. a report noted at count 5 holds at count 6 only.
    return reports.events_taken == reports.report_event + 1 ? reports.alt_at_press : std::nullopt;
}

}  // namespace sdl
