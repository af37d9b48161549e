// The real window's press latch: a key or button pressed and released between
// two of the game's reads still reads as down once.
#include <gtest/gtest.h>

#include "sdl/sdl_press_latch.h"

namespace {

constexpr u8 kReturn = 0x1C;

TEST(SdlPressLatch, APressReleasedBeforeTheReadIsSeenOnceThenUp) {
    sdl::PressLatch latch;
    u8 held[256] = {};
    u8 state[256] = {};
    sdl::latch_key_down(latch, kReturn);  // down and up in one batch of events
    // With held all zero, only the latched press can make the key read as down, and the first
    // take_keys uses it up.
    sdl::take_keys(latch, held, state);
    EXPECT_EQ(state[kReturn], 0x80) << "the first read sees the press";
    sdl::take_keys(latch, held, state);
    EXPECT_EQ(state[kReturn], 0) << "the next read sees it released";
}

TEST(SdlPressLatch, HeldKeysReadAsHeldAndOthersStayUp) {
    sdl::PressLatch latch;
    u8 held[256] = {};
    held[kReturn] = 0x80;
    u8 state[256] = {};
    // Three reads in a row show that a held key, unlike a latched press, is not used up by a read.
    for (int read = 0; read < 3; ++read) {
        sdl::take_keys(latch, held, state);
        EXPECT_EQ(state[kReturn], 0x80) << read;
        int others_down = 0;
        // Counts each other index that is not zero, so anything take_keys writes besides the held
        // key fails the read.
        for (int i = 0; i < 256; ++i) others_down += i != kReturn && state[i] != 0;
        EXPECT_EQ(others_down, 0) << read;
    }
}

TEST(SdlPressLatch, ButtonsLatchByTheirNumberAndAFocusLossForgetsThem) {
    struct Case {
        int button;
        bool left, middle, right;
    } cases[] = {{1, true, false, false}, {2, false, true, false}, {3, false, false, true}, {4, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        sdl::PressLatch latch;
        sdl::latch_button_down(latch, c.button);
        // The current state passed in is all up, so any button read as down comes from the latch.
        PlatMouse first = sdl::take_mouse(latch, PlatMouse{});
        EXPECT_EQ(first.left, c.left);
        EXPECT_EQ(first.middle, c.middle);
        EXPECT_EQ(first.right, c.right);
        PlatMouse second = sdl::take_mouse(latch, PlatMouse{});
        EXPECT_FALSE(second.left || second.middle || second.right);
    }
    sdl::PressLatch latch;
    sdl::latch_button_down(latch, 1);
    sdl::latch_key_down(latch, kReturn);
    // Drops both the latched button and the latched key before any read.
    sdl::clear_latch(latch);
    u8 held[256] = {}, state[256] = {};
    sdl::take_keys(latch, held, state);
    EXPECT_EQ(state[kReturn], 0);
    EXPECT_FALSE(sdl::take_mouse(latch, PlatMouse{}).left);
}

}  // namespace
