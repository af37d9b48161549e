// Start-up order and failures, quitting, the questions and the display modes,
// with the whole window thread on the headless backend.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "app/app_display_mode.h"
#include "app/app_frame.h"
#include "app/app_main.h"
#include "app/app_system_file.h"
#include "audio/snd_channels.h"
#include "gfx/gfx_device.h"
#include "plat_file.h"
#include "testing/plat_headless.h"
#include "plat_text.h"
#include "plat_thread.h"
#include "plat_window.h"
#include "support/system_pictures_folder.h"
#include "support/temp_folder.h"

namespace {

// Parses journal text made of a frame number and a command per line. The current test fails with
// the parser's error if the text does not parse, and whatever events were collected are returned.
std::vector<HeadlessEvent> journal(const std::string& text) {
    std::vector<HeadlessEvent> events;
    std::string error;
    EXPECT_TRUE(headless_parse_journal(text, events, error)) << error;
    return events;
}

// The message boxes record Shift-JIS text. It is converted here so it can be compared with the
// UTF-8 literals.
std::string utf8(const std::string& sjis) { return plat_sjis_to_utf8(sjis); }

// Start-up starts the glyph-cache thread, which builds font.bin in the game
// folder: a folder of the test's own, never the build tree. The folder stays
// set after the test, as a failed start-up may leave that thread running.
class GameFolderOfItsOwn : public testing::Test {
protected:
    void SetUp() override {
        // Each test gets a new temporary folder, so font.bin from one run never meets another.
        plat_set_game_folder(fresh_temp_folder("vt_main").string());
    }
};
class AppStartup : public GameFolderOfItsOwn {};

// Each row sets one obstacle to start-up. Every row must make app_run return 1, show at most the
// one box given, run no frame and leave the screen saver on.
TEST_F(AppStartup, EachFailingCheckEndsWithItsCodeAndMessage) {
    struct Row {
        const char* name;
        void (*set)(HeadlessConfig&);
        const char* text;     // UTF-8, empty: no message
        const char* caption;
    };
    const Row rows[] = {
        {"second instance", [](HeadlessConfig& c) { c.other_instance = true; }, "", ""},
        {"version 4.0", [](HeadlessConfig& c) { c.os_major = 4; c.os_minor = 0; }, "WINDOWS 98/2000/me/XP Only!", "エラー"},
        {"cd-rom", [](HeadlessConfig& c) { c.on_cdrom = true; }, "ハードディスクから起動してください。", "エラー"},
        {"depth 24", [](HeadlessConfig& c) { c.desktop_depth = 24; }, "16Bitか32Bitで起動してください。", "画面モード"},
        {"depth 8", [](HeadlessConfig& c) { c.desktop_depth = 8; }, "16Bitか32Bitで起動してください。", "画面モード"},
        {"no keyboard", [](HeadlessConfig& c) { c.keyboard_missing = true; }, "", ""},
    };
    for (const Row& r : rows) {
        HeadlessConfig config;
        r.set(config);
        headless_configure(config);
        EXPECT_EQ(app_run(), 1) << r.name;
        auto boxes = headless_message_boxes();
        // An empty text means the row expects no box at all, as for the second instance and the
        // missing keyboard.
        if (r.text[0] == 0) {
            EXPECT_TRUE(boxes.empty()) << r.name;
        } else {
            ASSERT_EQ(boxes.size(), 1u) << r.name;
            EXPECT_EQ(utf8(boxes[0].text), r.text);
            EXPECT_EQ(utf8(boxes[0].caption), r.caption);
        }
        EXPECT_EQ(headless_frame_count(), 0u) << r.name << ": the game never ran";
        EXPECT_TRUE(headless_window_info().screen_saver_active) << r.name << ": the screen saver is as it was";
    }
}

TEST_F(AppStartup, InitReturnsTheStepNumbers) {
    HeadlessConfig config;
    config.other_instance = true;
    headless_configure(config);
    // A second instance ends before a window is created, and only raises the running copy.
    EXPECT_EQ(app_init(), APP_INIT_ALREADY_RUNNING);
    EXPECT_EQ(headless_window_info().other_raised, 1) << "the running copy is asked to come forward";
    EXPECT_FALSE(headless_window_info().created);

    config = HeadlessConfig{};
    config.desktop_depth = 24;
    headless_configure(config);
    EXPECT_EQ(app_init(), APP_INIT_COLOUR_DEPTH);

    config = HeadlessConfig{};
    config.os_major = 4;
    // Version 4.10 passes where 4.0 failed. The missing keyboard then stops start-up at the
    // DirectInput step, after the screen saver, device and sound steps.
    config.os_minor = 10;  // Windows 98 goes on
    config.keyboard_missing = true;
    headless_configure(config);
    // Only this call gets past the early checks, so the lock is made for it alone and destroyed
    // after the cleanup.
    g_display_lock = plat_lock_create();
    EXPECT_EQ(app_init(), APP_INIT_DIRECTINPUT);
    EXPECT_FALSE(headless_window_info().screen_saver_active) << "switched off by step 10";
    // app_init alone does not give back what its steps started, so the test releases the sound
    // worker and the device itself.
    snd_shutdown();  // step 13 started the sound worker; later runs must not share it
    gfx_release_direct3d();  // step 11 made the device, as a failing run gives it back
    plat_lock_destroy(g_display_lock);
    g_display_lock = nullptr;
}

// A run whose start-up fails after the sound worker started leaves no worker
// behind to service the next run's streams.
TEST_F(AppStartup, FailedRunStopsTheSoundWorker) {
    HeadlessConfig config;
    config.keyboard_missing = true;  // fails at step 14, after sound (13)
    config.os_major = 4;
    config.os_minor = 10;
    headless_configure(config);
    EXPECT_EQ(app_run(), 1);
    // snd_available being false shows that app_run stopped the worker that step 13 started.
    EXPECT_FALSE(snd_available());
}

// The game thread of a whole run loads the system pictures and the logo: they are there.
class AppRun : public testing::Test {
protected:
    void SetUp() override { plat_set_game_folder(system_pictures_folder()); }
    // Resets the game folder so later fixtures start without the pictures folder set.
    void TearDown() override { plat_set_game_folder(""); }
};

TEST_F(AppRun, OpensACentredWindowAndQuitsOnConfirmation) {
    HeadlessConfig config;
    // The first box is answered Cancel, so the quit at frame 5 goes on. The quit at frame 9 has no
    // scripted answer and comes back OK, ending the game at frame 9.
    config.events = journal("0 answer cancel\n5 quit\n9 quit\n");
    headless_configure(config);
    EXPECT_EQ(app_run(), 0);
    auto boxes = headless_message_boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(utf8(boxes[0].text), "Veltrane を終了しますか？");
    EXPECT_EQ(utf8(boxes[0].caption), "確認");
    EXPECT_EQ(boxes[0].answer, static_cast<int>(PlatAnswer::cancel));
    EXPECT_EQ(boxes[1].answer, static_cast<int>(PlatAnswer::ok));
    EXPECT_EQ(headless_frame_count(), 9u) << "Cancel went on; OK ended the game at its next step";
    HeadlessWindowInfo w = headless_window_info();
    EXPECT_EQ(w.title, "Veltrane");
    EXPECT_FALSE(w.created) << "destroyed after the confirmation";
    // Centred on the 1024x768 desktop: (1024 - 640) / 2 = 192 and (768 - 480) / 2 = 144.
    EXPECT_EQ(g_config_record.window_x, (1024 - 640) / 2);
    EXPECT_EQ(g_config_record.window_y, (768 - 480) / 2);
    EXPECT_EQ(g_config_record.windowed, 1);
    EXPECT_TRUE(w.screen_saver_active) << "switched back on at shutdown";
    EXPECT_FALSE(w.instance_locked);
    EXPECT_EQ(g_quit_requested.load(), 1);
    EXPECT_EQ(g_pause_modal.load(), 0);
}

TEST_F(AppRun, QuittingWhileMinimizedOrInactiveEnds) {
    for (const char* pause : {"minimize", "deactivate"}) {
        HeadlessConfig config;
        // Pausing and closing on the same frame 4 checks that a close is handled while the game is
        // minimized or inactive. With frame_limit well above 4, the count of 4 comes from the
        // close.
        config.events = journal(std::string("4 ") + pause + "\n4 close\n");
        config.frame_limit = 1000;
        headless_configure(config);
        EXPECT_EQ(app_run(), 0) << pause;
        EXPECT_EQ(headless_frame_count(), 4u) << pause;
        EXPECT_EQ(headless_message_boxes().size(), 1u) << pause;
    }
}

TEST_F(AppRun, AltEnterTogglesOnEveryRepeatWithOneDisplayChangeEach) {
    HeadlessConfig config;
    // Three Alt+Enter presses at frame 3 go full screen, windowed, then full screen, one display
    // change each. The fourth change is the restore at shutdown.
    config.events = journal("3 altenter\n3 altenter\n3 altenter\n");
    config.frame_limit = 40;
    headless_configure(config);
    EXPECT_EQ(app_run(), 0);
    HeadlessWindowInfo w = headless_window_info();
    // Three switches, and shutdown in full screen restores the desktop once more.
    EXPECT_EQ(w.display_changes, 4);
    EXPECT_FALSE(w.fullscreen);
    EXPECT_EQ(g_config_record.windowed, 0) << "stored at shutdown as full screen";
    EXPECT_EQ(g_mode_switch_pending, 0) << "each own display change was recognised";
    EXPECT_EQ(g_fullscreen_request.load(), 0);
}

TEST_F(AppRun, LosingActivationInFullScreenGoesWindowed) {
    HeadlessConfig config;
    // Alt+Enter at frame 3 is the first display change. Losing activation at frame 10 makes the
    // second, going windowed. The window comes back as a non-popup 640 wide at the centred x of
    // 192.
    config.events = journal("3 altenter\n10 deactivate\n10 activate\n");
    config.frame_limit = 30;
    headless_configure(config);
    EXPECT_EQ(app_run(), 0);
    HeadlessWindowInfo w = headless_window_info();
    EXPECT_EQ(w.display_changes, 2);
    EXPECT_EQ(g_windowed, 1);
    EXPECT_FALSE(w.popup_style);
    EXPECT_EQ(w.width, 640);
    EXPECT_EQ(w.x, 192);
    EXPECT_GE(w.foreground_requests, 1) << "the windowed settle message ran";
}

TEST_F(AppRun, OutsideDisplayChangeToTwentyFourBitsMinimizesAndWarns) {
    HeadlessConfig config;
    // An outside switch to 24 bits at frame 3 shows the depth warning, disables repainting and
    // leaves the game windowed. The restore and the switch back to 32 bits follow, and the run
    // ends at frame_limit 10 with the quit prompt.
    config.events = journal("3 displaychange 24\n3 restore\n6 displaychange 32\n");
    config.frame_limit = 10;
    headless_configure(config);
    EXPECT_EQ(app_run(), 0);
    auto boxes = headless_message_boxes();
    ASSERT_EQ(boxes.size(), 2u);  // the warning, then the quit prompt
    EXPECT_EQ(utf8(boxes[0].text), "Direct3D ERROR 2! 16Bitか32Bitで起動してください。");
    EXPECT_EQ(utf8(boxes[0].caption), "画面モード");
    EXPECT_EQ(g_repaint_disabled, 1);
    EXPECT_EQ(g_windowed, 1);
}

// Runs the window thread with its message loop while body acts as the game thread.
void run_with_game_side(HeadlessConfig config, void (*body)()) {
    headless_configure(config);
    app_reset_run_state();
    g_display_lock = plat_lock_create();
    // An ASSERT here returns from the helper before the game thread is started or the lock
    // destroyed.
    ASSERT_EQ(app_init(), 0);
    // The game thread takes the clock, runs body, then posts a close so that the message loop on
    // this thread returns. Joining before app_shutdown keeps shutdown from running while body is
    // still at work.
    std::thread game([body] {
        plat_set_clock_thread();
        body();
        plat_post_message(PLAT_WM_CLOSE, 0, 0);
    });
    plat_run_message_loop();
    game.join();
    app_shutdown();
    plat_lock_destroy(g_display_lock);
    g_display_lock = nullptr;
}

// Carries the measured time out of the lambda. The lambda has no captures, as the function pointer
// needs, so it is checked after the run.
u32 g_request_took = 0;

class AppDisplayMode : public GameFolderOfItsOwn {};

TEST_F(AppDisplayMode, GameThreadRequestSettlesAfterTwoOrThreeTicks) {
    run_with_game_side(HeadlessConfig{}, [] {
        // Starting 50 ms into the run puts the request between two ticks of the window thread. The
        // request should settle in two or three ticks, measured here as 200 to 300 ms on the
        // clock.
        plat_sleep_ms(50);  // between two ticks
        u32 start = plat_time_ms();
        app_request_fullscreen_and_wait();
        g_request_took = plat_time_ms() - start;
        EXPECT_EQ(g_windowed, 0);
        EXPECT_EQ(g_settings_display_mode.load(), 1);
        EXPECT_EQ(headless_window_info().display_changes, 1);
        start = plat_time_ms();
        app_request_windowed_and_wait();
        EXPECT_GE(plat_time_ms() - start, 200u);
        EXPECT_LE(plat_time_ms() - start, 300u);
        EXPECT_EQ(g_windowed, 1);
    });
    EXPECT_GE(g_request_took, 200u);
    EXPECT_LE(g_request_took, 300u);
    EXPECT_EQ(headless_window_info().display_changes, 2);
    EXPECT_EQ(g_fullscreen_request.load(), 0);
}

TEST_F(AppDisplayMode, ARefusedSwitchShowsTheWindowAgainAndEndsTheRequest) {
    HeadlessConfig config;
    // The backend refuses full screen. The request must end at the first tick with the window
    // windowed, shown again, and without a display change.
    config.fullscreen_refused = true;
    run_with_game_side(config, [] {
        u32 start = plat_time_ms();
        app_request_fullscreen_and_wait();
        EXPECT_EQ(g_windowed, 1);
        EXPECT_EQ(g_mode_switch_pending, 0);
        EXPECT_TRUE(headless_window_info().visible);
        EXPECT_LE(plat_time_ms() - start, 100u) << "ended at the first tick";
        // A request for the mode already in force ends too.
        app_request_windowed_and_wait();
    });
    EXPECT_EQ(headless_window_info().display_changes, 0);
}

class AppQuestions : public GameFolderOfItsOwn {};

TEST_F(AppQuestions, AnswersYesAsOneAndEverythingElseAsZero) {
    HeadlessConfig config;
    // Frame 0 scripts No for the first box and Yes for the second. The third has no scripted
    // answer. The test relies on each send returning only after its box was answered, since the
    // answer is read right after it.
    config.events = journal("0 answer no\n0 answer yes\n");
    run_with_game_side(config, [] {
        // The preset 1 shows that the No actually wrote 0.
        g_title_answer = 1;
        plat_send_message(WM_USER_ASK_TITLE, 0, 0);
        EXPECT_EQ(g_title_answer.load(), 0);
        plat_send_message(WM_USER_ASK_ROLLBACK, 0, 0);
        EXPECT_EQ(g_rollback_answer.load(), 1);
        plat_send_message(WM_USER_ASK_OVERWRITE, 0, 0);
        EXPECT_EQ(g_overwrite_answer.load(), 1) << "unanswered boxes default to Yes";
    });
    auto boxes = headless_message_boxes();
    // There are at least three boxes, as the close posted at the end may add the quit prompt.
    ASSERT_GE(boxes.size(), 3u);
    EXPECT_EQ(utf8(boxes[0].text), "タイトル画面に戻りますか？");
    EXPECT_EQ(utf8(boxes[0].caption), "選択");
    EXPECT_EQ(utf8(boxes[1].text), "前の選択肢に戻りますか？");
    EXPECT_EQ(utf8(boxes[2].text), "上書きしますか？");
    EXPECT_EQ(utf8(boxes[2].caption), "セーブ");
}

}  // namespace
