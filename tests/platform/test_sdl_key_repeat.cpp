// The real window's key repeat pairing: a release and a press of the same key
// at one moment are the key held on, also with other keys' events between.
#include <gtest/gtest.h>

#include <vector>

#include "sdl/sdl_key_repeat.h"

namespace {

constexpr int kEnter = 40, kAlt = 226, kA = 4;

struct RepeatCase {
    const char* name;
    std::vector<sdl::KeyEvent> later;  // after Enter let go at 1000 ms
    bool repeat;
};

class SdlKeyRepeat : public testing::TestWithParam<RepeatCase> {};

TEST_P(SdlKeyRepeat, ReleaseOfEnterAt1000) {
    const RepeatCase& c = GetParam();
    EXPECT_EQ(sdl::release_is_repeat(kEnter, 1000, c.later), c.repeat);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SdlKeyRepeat,
    testing::Values(
        RepeatCase{"pressed_again_at_once", {{true, kEnter, 1000}}, true},
        // Alt let go while Enter repeats: its release comes between the halves.
        RepeatCase{"alt_let_go_between", {{false, kAlt, 1000}, {true, kEnter, 1001}, {false, kEnter, 1001}}, true},
        RepeatCase{"a_busy_moment", {{true, kEnter, 1000 + sdl::kSameMomentMs}}, true},
        RepeatCase{"nothing_queued", {}, false},
        RepeatCase{"only_other_keys_let_go", {{false, kAlt, 1000}}, false},
        RepeatCase{"pressed_again_later", {{true, kEnter, 1001 + sdl::kSameMomentMs}}, false},
        RepeatCase{"another_key_pressed_first", {{true, kA, 1000}, {true, kEnter, 1000}}, false},
        // Alt+Enter pressed again with no delay by a program: a new press.
        RepeatCase{"alt_enter_again", {{false, kAlt, 1000}, {true, kAlt, 1000}, {true, kEnter, 1000}}, false}),
    [](const testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.name); });

// The millisecond count wraps: a moment across the wrap is still one moment.
TEST(SdlKeyRepeatWrap, PressedAgainAtOnceAcrossTheCountsWrap) {
    const std::vector<sdl::KeyEvent> later = {{true, kEnter, 2}};
    EXPECT_TRUE(sdl::release_is_repeat(kEnter, 0xFFFFFFFEu, later));
}

}  // namespace
