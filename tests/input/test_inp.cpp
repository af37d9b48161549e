// Keyboard, controller and mouse bits from the journal, and the hit tests.
#include <gtest/gtest.h>

#include <cstring>

#include "app/app_frame.h"
#include "app/app_main.h"
#include "input/inp_keys.h"
#include "input/inp_mouse.h"
#include "testing/plat_headless.h"
#include "plat_input.h"

namespace {

using K = HeadlessEvent::Kind;

// Builds one journal event. As the tests below use them, key also carries an axis or button
// number, and x also carries an axis value or a wheel delta.
HeadlessEvent ev(u32 frame, K kind, int key = 0, int x = 0, int y = 0) {
    HeadlessEvent e;
    e.frame = frame;
    e.kind = kind;
    e.key = key;
    e.x = x;
    e.y = y;
    return e;
}

// The three input words as they stand after one frame's polls.
struct Words {
    u32 pressed, released, held;
};

// Runs the polls once per frame over the journal and returns the words of each frame.
// No key or button down from an earlier test: the polls compare with the last
// poll's state, which a new process starts with empty.
void forget_earlier_polls() {
    // Zeroes the raw key arrays, both mouse button states and the three words, so the first poll
    // sees no earlier press.
    std::memset(g_key_state, 0, sizeof g_key_state);
    std::memset(g_key_state_prev, 0, sizeof g_key_state_prev);
    g_mouse_button = g_mouse_button_prev = 0;
    g_input_pressed = g_input_released = g_input_held = 0;
}

// Sets up the journal and the controller's size, resets the run state and marks the app active
// before opening the input. The event of journal frame n is seen by the n-th poll, which is out[n
// - 1]. The words are read only after all three polls of a frame.
std::vector<Words> poll_frames(std::vector<HeadlessEvent> events, int frames, int axes = 0, int buttons = 0) {
    HeadlessConfig config;
    config.events = std::move(events);
    config.controller_axes = axes;
    config.controller_buttons = buttons;
    headless_configure(config);
    app_reset_run_state();
    g_app_active = 1;
    forget_earlier_polls();
    inp_init_directinput();
    inp_set_wheel_delta(0);
    std::vector<Words> out;
    for (int i = 0; i < frames; ++i) {
        inp_poll_keyboard();
        inp_poll_controller();
        inp_poll_mouse();
        out.push_back({g_input_pressed, g_input_released, g_input_held});
    }
    inp_release_directinput();
    return out;
}

// A key goes down at frame 2 and up at frame 4. So poll 1 has no bit, poll 2 has pressed and held,
// poll 3 only held, poll 4 released, and poll 5 nothing. SPACE and F5 map to no bit.
TEST(InputKeyboard, EveryKeySetsItsBitPressedHeldReleased) {
    struct Row { const char* key; u32 bit; };
    const Row rows[] = {
        {"UP", INP_UP}, {"NUMPAD8", INP_UP}, {"DOWN", INP_DOWN}, {"NUMPAD2", INP_DOWN},
        {"LEFT", INP_LEFT}, {"NUMPAD4", INP_LEFT}, {"RIGHT", INP_RIGHT}, {"NUMPAD6", INP_RIGHT},
        {"DELETE", INP_DELETE}, {"INSERT", INP_INSERT}, {"NEXT", INP_PAGE_DOWN}, {"PRIOR", INP_PAGE_UP},
        {"HOME", INP_HOME}, {"ESCAPE", INP_ESCAPE}, {"LSHIFT", INP_SHIFT}, {"RSHIFT", INP_SHIFT},
        {"DECIMAL", INP_SHIFT}, {"LCONTROL", INP_CTRL}, {"RCONTROL", INP_CTRL}, {"BACK", INP_BACKSPACE},
        {"RETURN", INP_ENTER}, {"NUMPADENTER", INP_ENTER}, {"SPACE", 0}, {"F5", 0},
    };
    for (const Row& r : rows) {
        int code = plat_key_code_from_name(r.key);
        ASSERT_GE(code, 0) << r.key;
        auto w = poll_frames({ev(2, K::key_down, code), ev(4, K::key_up, code)}, 5);
        EXPECT_EQ(w[0].held, 0u) << r.key;
        EXPECT_EQ(w[1].pressed, r.bit) << r.key;
        EXPECT_EQ(w[1].held, r.bit) << r.key;
        EXPECT_EQ(w[2].pressed, 0u) << r.key << ": pressed only in the first frame";
        EXPECT_EQ(w[2].held, r.bit) << r.key;
        EXPECT_EQ(w[3].released, r.bit) << r.key;
        EXPECT_EQ(w[3].held, 0u) << r.key;
        EXPECT_EQ(w[4].released, 0u) << r.key;
    }
}

// UP and NUMPAD8 both give INP_UP. Releasing UP in the second frame reports a release while
// NUMPAD8 keeps the bit held, and a key that is down reads 0x80 in the raw arrays.
TEST(InputKeyboard, KeysSharingABitCountOnceAndReleaseOneByOne) {
    int up = plat_key_code_from_name("UP"), pad8 = plat_key_code_from_name("NUMPAD8");
    auto w = poll_frames({ev(1, K::key_down, up), ev(1, K::key_down, pad8), ev(2, K::key_up, up)}, 2);
    EXPECT_EQ(w[0].pressed, INP_UP);
    EXPECT_EQ(w[1].released, INP_UP) << "releasing one of the two keys is a release";
    EXPECT_EQ(w[1].held, INP_UP) << "while the other still holds the bit";
    EXPECT_EQ(g_key_state[pad8], 0x80);
    EXPECT_EQ(g_key_state_prev[up], 0x80);
}

// With the app inactive, the polls still read the raw key state but leave every word at zero.
TEST(InputKeyboard, InactiveApplicationLeavesAllWordsZero) {
    HeadlessConfig config;
    config.events = {ev(1, K::key_down, PLAT_KEY_RETURN), ev(1, K::mouse_down, 0)};
    headless_configure(config);
    inp_init_directinput();
    g_app_active = 0;
    inp_poll_keyboard();
    inp_poll_mouse();
    EXPECT_EQ(g_input_held | g_input_pressed | g_input_released, 0u);
    EXPECT_EQ(g_key_state[PLAT_KEY_RETURN], 0x80) << "the raw state is still read";
}

// Axis 0 gives left and right, and axis 1 gives up and down. Only a value past 100 either way
// counts: -100 and 100 give no bit, while -101 and 101 do. Each run reports 2 axes and 12 buttons,
// so the controller is used.
TEST(InputController, AxesCountOnlyStrictlyBeyondOneHundred) {
    struct Row { int axis; int value; u32 bit; };
    const Row rows[] = {
        {0, -100, 0}, {0, -101, INP_LEFT}, {0, 100, 0}, {0, 101, INP_RIGHT},
        {1, -100, 0}, {1, -101, INP_UP}, {1, 100, 0}, {1, 1000, INP_DOWN},
    };
    for (const Row& r : rows) {
        auto w = poll_frames({ev(2, K::pad_axis, r.axis, r.value), ev(3, K::pad_axis, r.axis, 0)}, 3, 2, 12);
        EXPECT_EQ(w[1].pressed, r.bit) << r.axis << " " << r.value;
        EXPECT_EQ(w[1].held, r.bit) << r.axis << " " << r.value;
        EXPECT_EQ(w[2].released, r.bit) << r.axis << " " << r.value;
    }
}

// Button b maps to bits[b]. The controller reports 12 buttons, but button 10 sets nothing.
TEST(InputController, ButtonsZeroToNineMapOntoTheirBits) {
    const u32 bits[10] = {INP_ENTER, INP_CTRL, INP_SHIFT, INP_BACKSPACE, INP_DELETE,
                          INP_INSERT, INP_PAGE_DOWN, INP_PAGE_UP, INP_ESCAPE, INP_HOME};
    for (int b = 0; b < 10; ++b) {
        auto w = poll_frames({ev(1, K::pad_down, b), ev(2, K::pad_up, b)}, 2, 2, 12);
        EXPECT_EQ(w[0].pressed, bits[b]) << "button " << b;
        EXPECT_EQ(w[1].released, bits[b]) << "button " << b;
    }
    auto w = poll_frames({ev(1, K::pad_down, 10)}, 1, 2, 12);
    EXPECT_EQ(w[0].held, 0u) << "button 10 has no bit";
}

// Both 2 axes with 10 buttons and 1 axis with 12 buttons leave the controller unused. The 2 axes
// and 12 buttons the other tests give do work.
TEST(InputController, AControllerWithTooFewButtonsOrAxesIsNotUsed) {
    for (auto [axes, buttons] : {std::pair{2, 10}, std::pair{1, 12}}) {
        auto w = poll_frames({ev(1, K::pad_down, 0)}, 1, axes, buttons);
        EXPECT_EQ(w[0].held, 0u) << axes << " axes, " << buttons << " buttons";
        EXPECT_EQ(g_controller_ready, 0);
    }
}

// The controller's bits are ORed onto the keyboard's: Return gives Enter and button 1 gives Ctrl.
TEST(InputController, OnlyAddsBitsToTheKeyboards) {
    auto w = poll_frames({ev(1, K::key_down, PLAT_KEY_RETURN), ev(1, K::pad_down, 1)}, 1, 2, 12);
    EXPECT_EQ(w[0].held, INP_ENTER | INP_CTRL);
}

// Left is Enter, right is Escape and middle is Shift, and only one button counts at a time. With
// left and right both down, left wins. When left goes up in frame 2, Enter is released and Escape
// is newly pressed.
TEST(InputMouse, ButtonsMapWithLeftBeforeRightBeforeMiddle) {
    auto w = poll_frames({ev(1, K::mouse_move, 0, 100, 100), ev(1, K::mouse_down, 0), ev(1, K::mouse_down, 1),
                          ev(2, K::mouse_up, 0), ev(3, K::mouse_up, 1), ev(3, K::mouse_down, 2)},
                         3);
    EXPECT_EQ(w[0].held, INP_ENTER) << "left wins over right";
    EXPECT_EQ(w[1].released, INP_ENTER);
    EXPECT_EQ(w[1].pressed, INP_ESCAPE) << "right counts as newly pressed once left is up";
    EXPECT_EQ(w[2].pressed, INP_SHIFT) << "the middle button is Shift";
    // The mouse state keeps its own button flags apart from the game bits: in frame 3 middle is
    // held and right is released.
    EXPECT_EQ(inp_get_mouse_state()->held, INP_MOUSE_MIDDLE);
    EXPECT_EQ(inp_get_mouse_state()->released, INP_MOUSE_RIGHT);
}

// The client area is 0..639 by 0..479, edges included. Moving outside it with the left button held
// releases Enter, while client_x still follows the cursor.
TEST(InputMouse, LeavingTheClientAreaReleasesTheButton) {
    struct Row { int x, y; bool inside; };
    const Row rows[] = {{0, 0, true}, {639, 479, true}, {640, 10, false}, {10, 480, false}, {-1, 10, false}, {10, -1, false}};
    for (const Row& r : rows) {
        auto w = poll_frames({ev(1, K::mouse_move, 0, 320, 240), ev(1, K::mouse_down, 0), ev(2, K::mouse_move, 0, r.x, r.y)}, 2);
        EXPECT_EQ(w[1].held, r.inside ? INP_ENTER : 0u) << r.x << "," << r.y;
        EXPECT_EQ(w[1].released, r.inside ? 0u : INP_ENTER) << r.x << "," << r.y;
        EXPECT_EQ(inp_get_mouse_state()->client_x, r.x);
    }
}

// Of two deltas set before one poll only the last, +120, counts, and it gives Up. A negative delta
// gives Down, both pressed and held. The poll consumes the delta, so a third poll with no new
// delta gives nothing.
TEST(InputMouse, WheelIsUpOrDownForOnePollAndTheLastDeltaWins) {
    HeadlessConfig config;
    headless_configure(config);
    g_app_active = 1;
    forget_earlier_polls();
    inp_set_wheel_delta(-120);
    inp_set_wheel_delta(120);
    inp_poll_mouse();
    EXPECT_EQ(g_input_pressed & (INP_UP | INP_DOWN), INP_UP);
    EXPECT_EQ(inp_get_mouse_state()->scroll, INP_SCROLL_UP);
    EXPECT_EQ(g_wheel_up, 1);
    g_input_pressed = g_input_held = 0;
    inp_set_wheel_delta(-240);
    inp_poll_mouse();
    EXPECT_EQ(g_input_held, INP_DOWN);
    EXPECT_EQ(g_input_released, 0u) << "the wheel never releases";
    EXPECT_EQ(inp_get_mouse_state()->scroll, INP_SCROLL_DOWN);
    g_input_pressed = g_input_held = 0;
    inp_poll_mouse();
    EXPECT_EQ(g_input_pressed, 0u) << "the delta is consumed by the poll";
    EXPECT_EQ(g_wheel_up, 0);
}

// Journal wheel events reach only the poll of their own frame: -1 at frame 2 is Down in poll 2, +2
// at frame 3 is Up in poll 3, and poll 4 has none.
TEST(InputMouse, JournalWheelReachesThePollOfItsFrame) {
    auto w = poll_frames({ev(2, K::wheel, 0, -1), ev(3, K::wheel, 0, 2)}, 4);
    EXPECT_EQ(w[0].pressed, 0u);
    EXPECT_EQ(w[1].pressed, INP_DOWN);
    EXPECT_EQ(w[2].pressed, INP_UP);
    EXPECT_EQ(w[3].pressed, 0u);
}

// The rect covers x 100..120 and y 50..60, both edges included. A grid cell's index is row * 3 +
// column: (160, 65) is column 2, row 1, so cell 5, and (180, 75) is still on its edge. x 125 falls
// in the gap between cells 0 and 1.
TEST(InputMouse, HitTestsIncludeTheRightAndBottomEdges) {
    HeadlessConfig config;
    headless_configure(config);
    struct Row { int x, y; int rect; int grid; };
    // Rect (100, 50, 20, 10). Grid of 3 columns x 2 rows of 20x10 cells every 30 x 15 from (100, 50).
    const Row rows[] = {
        {100, 50, 1, 0}, {120, 60, 1, 0}, {121, 60, 0, -1}, {120, 61, 0, -1}, {99, 50, 0, -1},
        {130, 50, 0, 1}, {160, 65, 0, 5}, {180, 75, 0, 5}, {181, 75, 0, -1}, {125, 50, 0, -1},
    };
    for (const Row& r : rows) {
        inp_set_cursor_pos(r.x, r.y);
        EXPECT_EQ(inp_hit_test_rect(100, 50, 20, 10), r.rect) << r.x << "," << r.y;
        EXPECT_EQ(inp_hit_test_grid(100, 50, 20, 10, 30, 15, 3, 2), r.grid) << r.x << "," << r.y;
    }
    inp_set_cursor_pos(100, 50);
    // A grid with no columns or no rows returns -1.
    EXPECT_EQ(inp_hit_test_grid(100, 50, 20, 10, 30, 15, 0, 2), -1);
    EXPECT_EQ(inp_hit_test_grid(100, 50, 20, 10, 30, 15, 3, 0), -1);
    EXPECT_EQ(inp_hit_test_grid(100, 50, 40, 10, 30, 15, 3, 1), 0) << "overlapping cells: the lower index";
    // At x 135 the 40-wide cells 0 (100..140) and 1 (130..170) overlap, and the lower index, 0,
    // still wins.
    inp_set_cursor_pos(135, 50);
    EXPECT_EQ(inp_hit_test_grid(100, 50, 40, 10, 30, 15, 3, 1), 0);
    EXPECT_EQ(inp_get_mouse_state()->screen_x, 135) << "no window: screen equals client";
    // The placement reaches the next poll.
    inp_poll_mouse();
    EXPECT_EQ(inp_get_mouse_state()->client_x, 135);
}

}  // namespace
