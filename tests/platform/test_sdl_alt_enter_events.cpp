// The real window's Alt+Enter as the window thread takes SDL's events one by
// one: the window system's report of a key press decides the key-down SDL
// makes of it, the very next event, and no later one; a key-down SDL makes up
// itself, with no report of its own, goes by SDL's modifier state.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sdl/sdl_alt_enter.h"
#include "sdl/sdl_press_report.h"

namespace {

// One event as SDL hands it on.
enum class Event {
    kPressWithAlt,     // the window system's report of a key press, Alt held
    kPressWithoutAlt,  // the same with Alt up
    kOtherReport,      // an event of the window system's that is no key press
    kKeyDown,          // a key-down of another key than Enter
    kEnterDown,        // a key-down of Enter: always the last
};

struct EventsCase {
    const char* name;
    std::vector<Event> events;
    bool sdl_alt;  // Alt in SDL's own state at the Enter key-down
    bool toggles;
};

// A failed case is named by its name.
void PrintTo(const EventsCase& c, std::ostream* out) { *out << c.name; }

// Whether the Enter key-down at the end of events is the display toggle.
bool enter_toggles(const EventsCase& c) {
    sdl::PressReports reports;
    for (Event event : c.events) {
        sdl::count_event_taken(reports);
        if (event == Event::kPressWithAlt || event == Event::kPressWithoutAlt)
            sdl::note_window_system_event(reports, event == Event::kPressWithAlt);
        else if (event == Event::kOtherReport)
            sdl::note_window_system_event(reports, std::nullopt);
    }
    sdl::EnterPress press;
    press.alt_at_press = sdl::alt_at_this_press(reports);
    press.sdl_alt = c.sdl_alt;
    return sdl::is_alt_enter(press);
}

class SdlAltEnterEvents : public testing::TestWithParam<EventsCase> {};

TEST_P(SdlAltEnterEvents, EnterKeyDown) {
    ASSERT_EQ(GetParam().events.back(), Event::kEnterDown);
    EXPECT_EQ(enter_toggles(GetParam()), GetParam().toggles);
}

using enum Event;

INSTANTIATE_TEST_SUITE_P(
    Cases, SdlAltEnterEvents,
    testing::Values(
        // Enter repeating on after Alt was let go, taken once SDL has read the
        // Alt of the next Alt+Enter.
        EventsCase{"own_report_without_alt_sdl_alt_held", {kPressWithoutAlt, kEnterDown}, true, false},
        EventsCase{"own_report_with_alt_sdl_alt_let_go", {kPressWithAlt, kEnterDown}, false, true},
        EventsCase{"own_report_after_earlier_ones", {kPressWithAlt, kKeyDown, kPressWithoutAlt, kEnterDown}, true,
                   false},
        // Enter brought down by SDL itself after another key's press and the key-down made of it.
        EventsCase{"made_up_after_a_press_without_alt_sdl_alt_held", {kPressWithoutAlt, kKeyDown, kEnterDown}, true,
                   true},
        EventsCase{"made_up_after_a_press_with_alt_sdl_alt_let_go", {kPressWithAlt, kKeyDown, kEnterDown}, false, false},
        EventsCase{"made_up_after_an_event_that_is_no_press_sdl_alt_held", {kOtherReport, kEnterDown}, true, true},
        EventsCase{"made_up_before_any_report", {kEnterDown}, false, false}),
    [](const testing::TestParamInfo<EventsCase>& info) { return std::string(info.param.name); });

}  // namespace
