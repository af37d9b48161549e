// The closing slideshow on a fake timer service: the timer procedure's
// picture changes and its end, fades only while active, the click, and the
// show's end leaving a black, empty screen with the Close item enabled.
#include <atomic>
#include <thread>

#include "app/app_window_timers.h"
#include "gfx/gfx_particles.h"
#include "gfx/gfx_sprites.h"
#include "plat_window.h"
#include "script/vm_slideshow.h"
#include "script/vm_test_support.h"
#include "vt_picture.h"

using namespace vt_test;

namespace {

std::atomic<PlatTimerProc> g_tick{nullptr};
std::atomic<int> g_kills{0};
std::atomic<bool> g_rain_timer{false};  // the timer of the straight fall runs
void (*g_on_kill)() = nullptr;
void fake_set(u32 id, u32 period, PlatTimerProc proc) {
    if (id == kParticleTimerA) {
        g_rain_timer = true;
        return;
    }
    ASSERT_EQ(id, kSlideshowTimer);
    EXPECT_EQ(period, kSlideshowPeriodMs);
    g_tick = proc;
}
void fake_kill(u32 id) {
    if (id == kParticleTimerA) g_rain_timer = false;
    if (id != kSlideshowTimer) return;
    g_tick = nullptr;
    ++g_kills;
    if (g_on_kill != nullptr) g_on_kill();
}
constexpr AppTimerService kFakeTimers{fake_set, fake_kill};

class Slideshow : public testing::Test {
protected:
    void SetUp() override {
        folder_ = write_scripts({});
        // Small stand-ins for the twelve pictures: picture n is a 16x16 square.
        for (int i = 0; i < kSlideshowPictureCount; ++i) {
            vt_tools::RgbaImage image{16, 16, std::vector<u8>(16 * 16 * 4, static_cast<u8>(20 * i))};
            std::vector<u8> tx = vt_tools::encode_tx(image, 4);
            std::string path = folder_ + "/data/VIS/VIS" + std::to_string(30200 + i) + ".TM2";
            std::filesystem::create_directories(folder_ + "/data/VIS");
            ASSERT_TRUE(plat_write_all(path, tx.data(), tx.size()));
        }
        app_use_timer_service(&kFakeTimers);
        g_tick = nullptr;
        g_kills = 0;
        g_rain_timer = false;
        g_on_kill = nullptr;
        g_game_state = GameState{};
        gfx_clear_all_sprites();
    }
    void TearDown() override {
        plat_window_enable_close(true);
        plat_set_game_folder("");
    }
    std::string folder_;
};

TEST_F(Slideshow, TicksChangeThePictureThenCountThenEnd) {
    struct Case {
        int tick;
        s16 picture;  // background after the tick
        u8 stop;
    };
    std::vector<Case> cases;
    for (int t = 1; t <= 11; ++t) cases.push_back({t, static_cast<s16>(30200 + t), 0});
    cases.push_back({12, 30211, 0});  // only counts
    cases.push_back({13, 30211, 1});  // ends the show
    for (bool active : {true, false}) {
        SCOPED_TRACE(active ? "active" : "in the background");
        run_on_clock_thread([&] {
            g_app_active = active ? 1 : 0;
            g_slideshow_index = 1;
            g_slideshow_stop = 0;
            g_slideshow_busy = 0;
            for (const Case& c : cases) {
                u32 frames = headless_frame_count();
                vm_slideshow_timer_proc(kSlideshowTimer);
                EXPECT_EQ(g_game_state.slot_picture[4], c.picture) << c.tick;
                EXPECT_EQ(g_slideshow_stop.load(), c.stop) << c.tick;
                EXPECT_EQ(g_slideshow_busy.load(), 0) << c.tick;
                bool changed = c.tick <= 11;
                // Two fades of 100 frames when active and the picture changes; none otherwise.
                u32 stepped = headless_frame_count() - frames;
                if (active && changed) {
                    EXPECT_GE(stepped, 200u) << c.tick;
                } else {
                    EXPECT_EQ(stepped, 0u) << c.tick;
                }
                if (changed) {
                    EXPECT_EQ(g_sprites[kSpriteBackground].picture_slot, 4);
                    EXPECT_EQ(g_sprites[kSpriteBackground].w, 640);
                }
            }
        });
    }
}

TEST_F(Slideshow, ATickInsideABusyTickAndAfterTheStopDoNothing) {
    g_app_active = 0;
    g_slideshow_index = 3;
    g_slideshow_stop = 0;
    g_slideshow_busy = 1;  // a tick is running (a message box let the timer in again)
    vm_slideshow_timer_proc(kSlideshowTimer);
    EXPECT_EQ(g_slideshow_index.load(), 3);
    EXPECT_EQ(g_slideshow_busy.load(), 1);
    g_slideshow_busy = 0;
    g_slideshow_stop = 1;
    vm_slideshow_timer_proc(kSlideshowTimer);
    EXPECT_EQ(g_slideshow_index.load(), 3);
    EXPECT_EQ(g_game_state.slot_picture[4], 0);
}

// The whole show with its ticks coming from another thread, as the window's timer does.
TEST_F(Slideshow, RunsToItsEndAndLeavesTheScreenBlackAndEmpty) {
    std::atomic<bool> done{false};
    bool close_greyed_during_show = false;
    std::thread window([&] {
        // Wait until the first picture is up and the game thread watches the flags.
        while (!done && (g_tick.load() == nullptr || g_slideshow_index.load() != 1 || g_slideshow_busy.load() != 0))
            std::this_thread::yield();
        close_greyed_during_show = !plat_window_close_enabled();
        g_app_active = 0;  // ticks without fades, so the test runs quickly
        for (int t = 0; t < 13 && !done; ++t)
            if (PlatTimerProc tick = g_tick.load()) tick(kSlideshowTimer);
        g_app_active = 1;  // the closing fade steps frames again
    });
    run_on_clock_thread([&] {
        cmd_slideshow();
        done = true;
    });
    done = true;
    window.join();
    g_app_active = 1;
    EXPECT_TRUE(close_greyed_during_show);
    EXPECT_TRUE(plat_window_close_enabled());
    EXPECT_EQ(g_tick.load(), nullptr);
    EXPECT_EQ(g_sprites[kSpriteBackground].active, 0);
    EXPECT_EQ(g_game_state.slot_picture[4], 30211) << "the record names the last picture shown";
    EXPECT_EQ(g_sprites[kSpriteFadeBox].a, 255);  // the screen is left black
}

// Rain running when the show begins runs on after a click ends it, as its
// record says, and the record's background is the picture the click ended:
// a save and a load after the show bring back the scene as it stands.
TEST_F(Slideshow, TheWeatherAndTheBackgroundRecordOutlastTheShow) {
    HeadlessConfig config;
    std::string error;
    ASSERT_TRUE(headless_parse_journal("260 press left\n", config.events, error)) << error;
    PlatThread* game = plat_thread_start([&] {
        headless_configure(config);
        g_app_active = 1;
        g_quit_requested = 0;
        plat_set_clock_thread();
        g_game_state.particle_kind = 2;  // rain from above
        gfx_start_particles_a(kParticlesFromAbove);
        cmd_slideshow();
    });
    plat_thread_join(game);
    EXPECT_TRUE(g_rain_timer.load()) << "the rain was stopped";
    EXPECT_EQ(g_game_state.particle_kind, 2);
    EXPECT_EQ(g_game_state.slot_picture[4], 30200);
    EXPECT_EQ(g_sprites[kSpriteBackground].active, 0);
    gfx_stop_all_particles();
}

// A click seen while a tick starts: the game thread waits for that tick
// before its own fade, so the two never step frames at once.
TEST_F(Slideshow, AClickWaitsForATickThatIsRunning) {
    static std::atomic<u32> frames_during_tick{0};
    static std::thread tick_thread;
    frames_during_tick = 0;
    g_on_kill = [] {
        // A tick that began just before the stop flag was set: it holds the busy flag a while.
        g_slideshow_busy = 1;
        u32 before = headless_frame_count();
        tick_thread = std::thread([before] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            frames_during_tick = headless_frame_count() - before;
            g_slideshow_busy = 0;
        });
    };
    HeadlessConfig config;
    std::string error;
    ASSERT_TRUE(headless_parse_journal("260 press left\n", config.events, error));
    u32 frames = 0;
    PlatThread* game = plat_thread_start([&] {
        headless_configure(config);
        g_app_active = 1;
        g_quit_requested = 0;
        plat_set_clock_thread();
        cmd_slideshow();
        frames = headless_frame_count();
    });
    plat_thread_join(game);
    tick_thread.join();
    EXPECT_EQ(frames_during_tick.load(), 0u);
    EXPECT_GE(frames, 260u + 30u);  // the click's poll, then a 30-frame fade
    EXPECT_LT(frames, 260u + 100u);
    EXPECT_EQ(g_kills.load(), 1);
}

// A quit confirmed during one of the show's fades ends the game thread there;
// the show still gives the window back: Close enabled and timer 5 killed, or
// no later quit could close the window and the tick would outlive the show.
TEST_F(Slideshow, AQuitInAFadeGivesTheWindowBack) {
    struct Case {
        const char* when;
        const char* journal;
        bool quit_before;  // confirmed before the show: its first fade ends the thread
        bool quit_at_kill; // confirmed as a click stops the timer: the closing fade ends it
    };
    const Case cases[] = {
        {"in the first picture's fade", "", true, false},
        {"in the closing fade after a click", "260 press left\n", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        g_tick = nullptr;
        g_kills = 0;
        g_on_kill = c.quit_at_kill ? +[] { g_quit_requested = 1; } : nullptr;
        HeadlessConfig config;
        std::string error;
        ASSERT_TRUE(headless_parse_journal(c.journal, config.events, error)) << error;
        bool ended_by_quit = false;
        PlatThread* game = plat_thread_start([&] {
            headless_configure(config);
            g_app_active = 1;
            g_quit_requested = c.quit_before ? 1 : 0;
            plat_set_clock_thread();
            try {
                cmd_slideshow();
            } catch (const VmThreadExit&) {
                ended_by_quit = true;
            }
        });
        plat_thread_join(game);
        g_quit_requested = 0;
        g_on_kill = nullptr;
        EXPECT_TRUE(ended_by_quit);
        EXPECT_TRUE(plat_window_close_enabled());
        EXPECT_EQ(g_tick.load(), nullptr) << "timer 5 still runs";
        EXPECT_EQ(g_kills.load(), 1);
        EXPECT_EQ(g_slideshow_busy.load(), 0);
        plat_window_enable_close(true);
    }
}

}  // namespace
