// The real window's Alt+Enter: the window system's report of the modifiers at
// a press holds over SDL's own state, which runs ahead of the queued keys.
#include <gtest/gtest.h>

#include "sdl/sdl_alt_enter.h"

namespace {

struct AltEnterCase {
    const char* name;
    sdl::EnterPress press;
    bool toggles;
};

class SdlAltEnter : public testing::TestWithParam<AltEnterCase> {};

TEST_P(SdlAltEnter, EnterPress) { EXPECT_EQ(sdl::is_alt_enter(GetParam().press), GetParam().toggles); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SdlAltEnter,
    testing::Values(
        AltEnterCase{"pressed_with_alt", {true, true, false}, true},
        // SDL set its state from the keyboard as it is now, Alt already let go.
        AltEnterCase{"pressed_with_alt_that_sdl_has_let_go", {true, false, false}, true},
        // Enter repeating on after Alt was let go, read once SDL has taken in
        // the Alt of the next Alt+Enter: no toggle of its own.
        AltEnterCase{"repeat_after_alt_let_go_with_the_next_alt_read", {false, true, false}, false},
        AltEnterCase{"pressed_alone", {false, false, false}, false},
        AltEnterCase{"pressed_alone_just_before_an_alt", {false, false, true}, false},
        // Keys SDL brings down itself when the window gets the keyboard back.
        AltEnterCase{"brought_down_by_sdl_with_alt_held", {std::nullopt, true, false}, true},
        AltEnterCase{"brought_down_by_sdl_before_alt_at_once", {std::nullopt, false, true}, true},
        AltEnterCase{"brought_down_by_sdl_alone", {std::nullopt, false, false}, false}),
    [](const testing::TestParamInfo<AltEnterCase>& info) { return std::string(info.param.name); });

}  // namespace

