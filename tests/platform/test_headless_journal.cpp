// The input journal of the headless runner: accepted lines and rejected ones.
#include <gtest/gtest.h>

#include "testing/plat_headless.h"
#include "plat_input.h"
#include "plat_window.h"

namespace {

using Kind = HeadlessEvent::Kind;

TEST(HeadlessJournal, ParsesEveryVerb) {
    // The comment line, the blank line and the trailing # comment make no events, so these ten
    // lines give eight. Key names match without regard to case, as RETURN and return show.
    const char* text =
        "# a comment line\n"
        "1 key down RETURN   # trailing comment\n"
        "2 key up return\n"
        "3 move 320 240\n"
        "4 press left\n"
        "5 release right\n"
        "6 wheel -2\n"
        "7 answer no\n"
        "\n"
        "9 quit\n";
    std::vector<HeadlessEvent> events;
    std::string error;
    ASSERT_TRUE(headless_parse_journal(text, events, error)) << error;
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[0].kind, Kind::key_down);
    EXPECT_EQ(events[0].key, PLAT_KEY_RETURN);
    EXPECT_EQ(events[1].kind, Kind::key_up);
    EXPECT_EQ(events[1].key, PLAT_KEY_RETURN);
    EXPECT_EQ(events[2].kind, Kind::mouse_move);
    EXPECT_EQ(events[2].x, 320);
    EXPECT_EQ(events[2].y, 240);
    EXPECT_EQ(events[3].kind, Kind::mouse_down);
    // The mouse button goes into key, with left as 0 and right as 1.
    EXPECT_EQ(events[3].key, 0);
    EXPECT_EQ(events[4].kind, Kind::mouse_up);
    EXPECT_EQ(events[4].key, 1);
    // The wheel amount is stored in x.
    EXPECT_EQ(events[5].x, -2);
    EXPECT_EQ(events[6].answer, static_cast<int>(PlatAnswer::no));
    EXPECT_EQ(events[7].kind, Kind::quit);
    // frame is the number at the start of the line, here 9.
    EXPECT_EQ(events[7].frame, 9u);
}

TEST(HeadlessJournal, RejectsBadLinesWithTheirNumber) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"1 key down NOSUCHKEY\n", "line 1: unknown key"},
        {"1 key sideways RETURN\n", "line 1: expected key down|up"},
        {"1 quit\nx quit\n", "line 2: expected FRAME VERB"},
        {"1 jump\n", "line 1: unknown verb"},
        {"1 move 10\n", "line 1: expected move X Y"},
        {"1 answer maybe\n", "line 1: expected answer"},
        {"1 quit now\n", "line 1: unexpected now"},
        {"5 quit\n4 quit\n", "line 2: frames must not go backwards"},
    };
    for (const Case& c : cases) {
        std::vector<HeadlessEvent> events;
        std::string error;
        // Only the result and the error text are checked; events may be left partly filled.
        EXPECT_FALSE(headless_parse_journal(c.text, events, error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " gave: " << error;
    }
}

}  // namespace
