// The frame step's pause, quit and pacing on the virtual clock, and the timed waits.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/app_frame.h"
#include "app/app_main.h"
#include "input/inp_keys.h"
#include "testing/plat_headless.h"
#include "plat_input.h"
#include "plat_thread.h"

namespace {

// Each test starts on a fresh headless backend whose virtual clock reads 0, with the run state
// reset, the app active and a display lock made. TearDown undoes these globals so that no later
// test starts inactive or with a quit already requested.
class FrameStep : public ::testing::Test {
protected:
    void SetUp() override { configure({}); }

    // SetUp calls this with no events. Tests that need scripted keys call TearDown first, so the
    // previous lock is destroyed before this makes a new one.
    void configure(std::vector<HeadlessEvent> events) {
        HeadlessConfig config;
        config.events = std::move(events);
        headless_configure(config);
        headless_set_time(0);
        plat_set_clock_thread();
        app_reset_run_state();
        g_app_active = 1;
        g_display_lock = plat_lock_create();
    }
    void TearDown() override {
        plat_lock_destroy(g_display_lock);
        g_display_lock = nullptr;
        g_app_active = 0;
        g_quit_requested = 0;
    }
};

// Builds one scripted key event for the given frame. down picks key_down, and false picks key_up.
HeadlessEvent key(u32 frame, bool down, u8 code) {
    HeadlessEvent e;
    e.frame = frame;
    e.kind = down ? HeadlessEvent::Kind::key_down : HeadlessEvent::Kind::key_up;
    e.key = code;
    return e;
}

// Traced: the first step has deadline 0 at time 0, so it does not sleep. The second sleeps to 17.
// The clock is then set to 47, past the deadline of 34, so that step does not sleep. The next
// deadline is 47 + 17 = 64.
TEST_F(FrameStep, PacesSeventeenMillisecondsFromTheEndOfTheLastStep) {
    app_frame_step();  // deadline 0: no sleep
    EXPECT_EQ(plat_time_ms(), 0u);
    app_frame_step();
    EXPECT_EQ(plat_time_ms(), 17u);
    headless_set_time(17 + 30);  // a frame whose work took 30 ms
    app_frame_step();
    EXPECT_EQ(plat_time_ms(), 47u) << "a late frame does not sleep";
    app_frame_step();
    EXPECT_EQ(plat_time_ms(), 64u) << "the next one is paced from the late one's end";
    EXPECT_EQ(headless_frame_count(), 4u);
    EXPECT_EQ(g_frame_count, 4u);
}

// The clock starts 8 ms before the 32-bit wrap, so 0xFFFFFFF8 + 17 in u32 arithmetic is 9. The
// second step must sleep across the wrap and land there.
TEST_F(FrameStep, PacingIsWrapSafeAndNeverSleepsMoreThanOneFrame) {
    headless_set_time(0xFFFFFFF8u);
    g_frame_deadline = 0xFFFFFFF8u;
    app_frame_step();
    app_frame_step();  // deadline crosses the wrap
    EXPECT_EQ(plat_time_ms(), 0xFFFFFFF8u + 17u);
    // A deadline far in the future (clock jumped back) still sleeps one frame at most.
    g_frame_deadline = plat_time_ms() + 100000;
    u32 before = plat_time_ms();
    app_frame_step();
    // Even with the deadline 100000 ms ahead, the step sleeps 17 and no more.
    EXPECT_EQ(plat_time_ms() - before, 17u);
}

TEST_F(FrameStep, QuitEndsTheThreadWithoutPollingEvenWhilePaused) {
    // Pause kinds 0, 1 and 2 are inactive, modal and minimized. Each one, with a quit requested,
    // must throw before any frame is polled.
    for (int pause = 0; pause < 3; ++pause) {
        g_app_active = pause == 0 ? 0 : 1;
        g_pause_modal = pause == 1 ? 1 : 0;
        g_pause_minimized = pause == 2 ? 1 : 0;
        g_quit_requested = 1;
        u32 frames = headless_frame_count();
        EXPECT_THROW(app_frame_step(), VmThreadExit);
        EXPECT_EQ(headless_frame_count(), frames) << "pause kind " << pause;
    }
    // TearDown does not clear these two flags, so they are cleared here for later tests.
    g_pause_modal = 0;
    g_pause_minimized = 0;
}

TEST_F(FrameStep, PauseHoldsTheStepUntilTheWindowThreadResumes) {
    g_pause_modal = 1;
    // A real thread clears the modal pause after 20 ms. The step stays blocked until then, and
    // meanwhile advances the virtual clock.
    std::thread window([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        g_pause_modal = 0;
    });
    app_frame_step();
    window.join();
    EXPECT_EQ(headless_frame_count(), 1u);
    EXPECT_GT(plat_time_ms(), 0u) << "the pause slept on the clock";
}

TEST_F(FrameStep, WaitsStepAtLeastOneFrame) {
    app_wait(0);
    EXPECT_EQ(headless_frame_count(), 1u);
    // The wait at 0 left the deadline at 17, so the steps land at 17, 34 and 51. That is three
    // more frames for four in all, and 51 >= 50.
    app_wait(50);  // the first step sleeps 17 (deadline of the last wait), then 34, 51
    EXPECT_EQ(headless_frame_count(), 4u);
    EXPECT_GE(plat_time_ms(), 50u);
}

TEST_F(FrameStep, SkippableWaitEndsOnCtrlHeldOrEnterPressed) {
    TearDown();
    // Ctrl held from frame 0 ends the wait after the first frame. Enter pressed on frame 3 ends it
    // at the third frame. With no key, 100 ms takes seven frames, at 0, 17 and so on up to 102.
    configure({key(0, true, PLAT_KEY_LCONTROL)});
    app_wait_skippable(1000);
    EXPECT_EQ(headless_frame_count(), 1u);
    TearDown();

    configure({key(3, true, PLAT_KEY_RETURN)});
    app_wait_skippable(1000);
    EXPECT_EQ(headless_frame_count(), 3u);
    TearDown();

    configure({});
    app_wait_skippable(100);
    EXPECT_GE(plat_time_ms(), 100u);
    EXPECT_EQ(headless_frame_count(), 7u);  // 0, 17, ..., 102
}

}  // namespace
