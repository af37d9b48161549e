// The closing slideshow on a fake timer service, over the headless device and
// the twelve pictures: the timer procedure's picture changes and its end,
// fades only while active, the click, and the show's end leaving a black,
// empty screen with the Close item enabled.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "app/app_window_timers.h"
#include "gfx/gfx_device.h"
#include "gfx/gfx_particles.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_sprites.h"
#include "plat_window.h"
#include "script/vm_slideshow.h"
#include "script/vm_test_support.h"
#include "testing/plat_headless_device.h"
#include "vt_particle_sheet.h"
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

// Picture n of the show is one flat colour of its own, so a frame tells which is up.
u32 picture_colour(int n) {
    const u32 r = 40 + 16 * n, g = 220 - 12 * n, b = 90 + 10 * (n % 3);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

void write_file(const std::string& path, const std::vector<u8>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(plat_write_all(path, bytes.data(), bytes.size())) << path;
}

// The twelve full-screen pictures and the particle sheet, made once a run.
std::string slideshow_content_folder() {
    static const std::string folder = [] {
        const std::string dir = run_temp_folder("vt_slideshow").string();
        for (int n = 0; n < kSlideshowPictureCount; ++n) {
            const u32 c = picture_colour(n);
            vt_tools::RgbaImage image{640, 480, {}};
            for (int i = 0; i < 640 * 480; ++i)
                image.rgba.insert(image.rgba.end(),
                                  {static_cast<u8>(c >> 16), static_cast<u8>(c >> 8), static_cast<u8>(c), 255});
            char name[64];
            std::snprintf(name, sizeof name, "/data/VIS/VIS%05d.TM2", g_slideshow_pictures[n]);
            write_file(dir + name, vt_tools::encode_tx(image, 1));
        }
        write_file(dir + "/data/VIS/VIS30070.TM2", vt_tools::encode_tx(vt_tools::particle_sheet_image(), 4));
        return dir;
    }();
    return folder;
}

// Whether a presented pixel is the colour, give or take the one step of black
// left over by the last frame of a fade.
bool near(u32 pixel, u32 colour) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>(pixel >> shift & 0xFF) - static_cast<int>(colour >> shift & 0xFF)) > 2)
            return false;
    return true;
}

// Whether the frame shows picture n (index in the show) all over the screen.
bool shows_picture(const std::vector<u32>& frame, int n) {
    for (int y : {0, 240, 479})
        for (int x : {0, 300, 639})
            if (!near(frame[static_cast<size_t>(y) * 640 + x], picture_colour(n))) return false;
    return true;
}

bool all_black(const std::vector<u32>& frame) {
    return std::all_of(frame.begin(), frame.end(), [](u32 p) { return p == 0xFF000000u; });
}

// A diagnostic line or message box of a picture that did not go onto the screen.
bool tells_of_a_picture_fault(const std::string& line) {
    return line.rfind("VIS", 0) == 0 || line.find("VIS ERROR") != std::string::npos;
}

class Slideshow : public testing::Test {
protected:
    void SetUp() override {
        testing::internal::CaptureStdout();
        capturing_ = true;
        plat_set_game_folder(slideshow_content_folder());
        headless_configure(HeadlessConfig{});
        headless_configure_device(HeadlessDeviceConfig{});
        ASSERT_EQ(gfx_init_direct3d(), 0);
        // The timer procedure's fades and the game thread's polls take it, as in a run.
        if (g_display_lock == nullptr) {
            g_display_lock = plat_lock_create();
            made_display_lock_ = true;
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
        for (int slot = 0; slot < 16; ++slot) gfx_release_picture_slot(slot);
        gfx_clear_all_sprites();
        gfx_release_direct3d();
        if (made_display_lock_) {
            plat_lock_destroy(g_display_lock);
            g_display_lock = nullptr;
        }
        plat_window_enable_close(true);
        plat_set_game_folder("");
        expect_no_picture_fault();
    }

    // Every picture the test showed was there and became textures: no line or
    // message box says one was missing or could not be made.
    void expect_no_picture_fault() {
        if (!capturing_) return;
        capturing_ = false;
        const std::string printed = testing::internal::GetCapturedStdout();
        std::fputs(printed.c_str(), stdout);  // the test's own lines and failures stay in its log
        std::istringstream lines(printed);
        for (std::string line; std::getline(lines, line);) EXPECT_FALSE(tells_of_a_picture_fault(line)) << line;
        for (const HeadlessMessageBox& box : headless_message_boxes())
            EXPECT_FALSE(tells_of_a_picture_fault(box.text)) << box.text;
    }

    bool capturing_ = false;
    bool made_display_lock_ = false;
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
    // In the background first, so that no picture of the other pass is on the screen.
    for (bool active : {false, true}) {
        SCOPED_TRACE(active ? "active" : "in the background");
        run_on_clock_thread([&] {
            g_app_active = active ? 1 : 0;
            g_slideshow_index = 1;
            g_slideshow_stop = 0;
            g_slideshow_busy = 0;
            for (const Case& c : cases) {
                u32 frames = headless_frame_count();
                int presented = headless_window_info().frames_presented;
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
                    EXPECT_EQ(headless_window_info().frames_presented, presented) << c.tick;
                }
                if (changed) {
                    EXPECT_EQ(g_sprites[kSpriteBackground].picture_slot, 4);
                    EXPECT_EQ(g_sprites[kSpriteBackground].w, 640);
                }
                if (!active) {
                    // The application comes back for a frame: it shows the picture changed meanwhile.
                    g_app_active = 1;
                    app_frame_step();
                    g_app_active = 0;
                }
                // The faded-in picture stays on the screen until the next tick changes it.
                EXPECT_TRUE(shows_picture(headless_last_frame(), c.picture - 30200))
                    << "tick " << c.tick << ": the screen does not show " << c.picture;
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
    bool first_picture_shown = false;
    bool last_picture_shown = false;  // after the tick that only counts
    bool counting_tick_presented = false;
    std::thread window([&] {
        auto tick_once = [&] {
            if (PlatTimerProc tick = g_tick.load(); tick != nullptr && !done) tick(kSlideshowTimer);
        };
        // Wait until the first picture is up and the game thread watches the flags.
        while (!done && (g_tick.load() == nullptr || g_slideshow_index.load() != 1 || g_slideshow_busy.load() != 0))
            std::this_thread::yield();
        close_greyed_during_show = !plat_window_close_enabled();
        first_picture_shown = shows_picture(headless_last_frame(), 0);
        // The pictures up to the last but one change in the background, without fades,
        // so that the test runs quickly; the last one fades in.
        g_app_active = 0;
        for (int t = 0; t < 10; ++t) tick_once();
        g_app_active = 1;
        tick_once();
        const int presented = headless_window_info().frames_presented;
        tick_once();  // only counts
        counting_tick_presented = headless_window_info().frames_presented != presented;
        last_picture_shown = shows_picture(headless_last_frame(), 11);
        tick_once();  // ends the show
    });
    std::vector<u32> after_show;
    run_on_clock_thread([&] {
        cmd_slideshow();
        done = true;
        app_frame_step();  // the screen as the show leaves it
        after_show = headless_last_frame();
    });
    done = true;
    window.join();
    g_app_active = 1;
    EXPECT_TRUE(close_greyed_during_show);
    EXPECT_TRUE(first_picture_shown) << "picture 30200 is not on the screen after its fade";
    EXPECT_TRUE(last_picture_shown) << "picture 30211 is not on the screen before the closing fade";
    EXPECT_FALSE(counting_tick_presented) << "the tick that only counts drew a frame";
    EXPECT_TRUE(plat_window_close_enabled());
    EXPECT_EQ(g_tick.load(), nullptr);
    EXPECT_EQ(g_sprites[kSpriteBackground].active, 0);
    EXPECT_EQ(g_game_state.slot_picture[4], 30211) << "the record names the last picture shown";
    EXPECT_EQ(g_sprites[kSpriteFadeBox].a, 255);
    EXPECT_TRUE(all_black(after_show)) << "the screen is not left black";
}

// Rain running when the show begins runs on after a click ends it: its timer
// still runs and its record still names it. The background record names the
// picture the click ended, though its sprite is gone: what a save made after
// the show would write is the scene as it stands.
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
