// The system menu panel: keyboard focus and its edges, activation by keys and
// pointer, the options written to the system file, and the display mode.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "app/app_display_mode.h"
#include "app/app_system_file.h"
#include "input/inp_keys.h"
#include "input/inp_mouse.h"
#include "ui/story_screen_fixture.h"
#include "ui/ui_system_menu.h"

namespace {

class SystemMenu : public StoryScreen {
protected:
    void SetUp() override {
        StoryScreen::SetUp();
        app_apply_system_defaults();
        g_settings_display_mode = 0;
        g_sysmenu_focus_column = 0;
        g_sysmenu_focus_row = 0;
        park_pointer();
    }
    static void park_pointer() { inp_set_cursor_pos(620, 470); }  // over no button
    // One step with key held (arrows) or pressed (Enter); returns the delay.
    static int step(u32 held, u32 pressed = 0) {
        g_input_held = held;
        g_input_pressed = pressed;
        s8 command = 0;
        int delay = ui_system_menu_frame(&command);
        last_command = command;
        g_input_held = g_input_pressed = 0;
        return delay;
    }
    static inline s8 last_command = 0;
};

TEST_F(SystemMenu, ArrowKeysMoveTheFocusWithTheEdgesOfThePanel) {
    const struct {
        int column, row;
        u32 key;
        int want_column, want_row;
        int delay;
    } cases[] = {
        {0, 7, INP_DOWN, 0, 0, 10},   // the eighth command wraps to the first
        {0, 0, INP_UP, 0, 7, 10},
        {1, 9, INP_DOWN, 1, 0, 10},   // group 9 wraps to group 0
        {2, 0, INP_UP, 2, 9, 10},
        {0, 5, INP_RIGHT, 1, 5, 10},  // command row 5 to the first BGM step
        {1, 9, INP_LEFT, 0, 7, 10},   // first voice switch back to the eighth command
        {5, 5, INP_UP, 2, 4, 10},     // the fifth BGM step up to the last button of group 4
        {2, 4, INP_RIGHT, 2, 4, 10},  // no wrap at a group's last button
        {3, 1, INP_LEFT, 2, 1, 10},
        {0, 3, INP_LEFT, 0, 3, 0},    // Left in the command column does nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.column << "," << c.row << " key " << c.key);
        park_pointer();
        g_sysmenu_focus_column = static_cast<s8>(c.column);
        g_sysmenu_focus_row = static_cast<s8>(c.row);
        EXPECT_EQ(step(c.key), c.delay);
        EXPECT_EQ(g_sysmenu_focus_column, c.want_column);
        EXPECT_EQ(g_sysmenu_focus_row, c.want_row);
    }
    // The pointer follows the keyboard focus, so that the next hover keeps it.
    park_pointer();
    g_sysmenu_focus_column = 0;
    g_sysmenu_focus_row = 5;
    step(INP_RIGHT);
    EXPECT_EQ(inp_get_mouse_state()->client_x, 418);
    EXPECT_EQ(inp_get_mouse_state()->client_y, 312);
    EXPECT_EQ(g_sprites[408].src_x, 80 + 16 * 1) << "the focused BGM step is lit";
}

TEST_F(SystemMenu, EveryButtonIsReachedAndActivatedByKeys) {
    auto walk = [](int row_in_commands, int group, int button) {
        g_sysmenu_focus_column = 0;
        g_sysmenu_focus_row = 0;
        inp_set_cursor_pos(174, 116);  // where every fresh opening puts it
        for (int i = 0; i < row_in_commands; ++i) step(INP_DOWN);
        if (group < 0) return;
        step(INP_RIGHT);
        for (int i = row_in_commands; i < group; ++i) step(INP_DOWN);
        for (int i = 0; i < button; ++i) step(INP_RIGHT);
    };
    for (int command = 0; command < kSysMenuCommands; ++command) {
        walk(command, -1, 0);
        step(0, INP_ENTER);
        EXPECT_EQ(last_command, command + 1);
    }
    const SystemRecord& r = g_system_record;
    const struct {
        int group, buttons;
        std::function<int()> value;
        std::function<int(int)> want;
    } groups[] = {
        {1, 3, [&] { return r.text_delay; }, [](int k) { return 2 - k; }},
        {2, 3, [&] { return r.auto_wait; }, [](int k) { return 2 - k; }},
        {3, 2, [&] { return r.mark_read; }, [](int k) { return 1 - k; }},
        {4, 2, [&] { return r.stop_at_unread; }, [](int k) { return 1 - k; }},
        {5, 5, [&] { return r.bgm_step * 1000 + r.bgm_volume; }, [](int k) { return k * 1000 + g_volume_steps[k]; }},
        {6, 5, [&] { return r.se_step * 1000 + r.se_volume; }, [](int k) { return k * 1000 + g_volume_steps[k]; }},
        {7, 5, [&] { return r.voice_step * 1000 + r.voice_volume; }, [](int k) { return k * 1000 + g_volume_steps[k]; }},
        {8, 2, [&] { return r.se_on; }, [](int k) { return 1 - k; }},
        {9, 2, [&] { return r.voice_on; }, [](int k) { return 1 - k; }},
    };
    for (const auto& g : groups)
        for (int k = g.buttons - 1; k >= 0; --k) {
            walk(std::min(g.group, 7), g.group, k);
            step(0, INP_ENTER);
            EXPECT_EQ(g.value(), g.want(k)) << "group " << g.group << " button " << k;
            EXPECT_EQ(last_command, 0);
        }
}

TEST_F(SystemMenu, EnterOverNoButtonDoesNothing) {
    g_sysmenu_focus_column = 0;
    g_sysmenu_focus_row = 4;
    g_system_record.text_delay = 1;
    EXPECT_EQ(step(0, INP_ENTER), 10);
    EXPECT_EQ(last_command, 0);
    EXPECT_EQ(g_system_record.text_delay, 1);
}

TEST_F(SystemMenu, OptionsAreKeptInTheSystemFileForTheNextStart) {
    const struct {
        int x, y;  // inside the button
    } clicks[] = {{410, 162}, {459, 186}, {490, 210}, {412, 234}, {441, 306}, {409, 330}, {537, 354}, {458, 378}, {410, 402}};
    for (const auto& c : clicks) {
        inp_set_cursor_pos(c.x, c.y);
        step(0, INP_ENTER);
    }
    const SystemRecord chosen = g_system_record;
    EXPECT_EQ(chosen.text_delay, 2);
    EXPECT_EQ(chosen.bgm_volume, g_volume_steps[1]);
    EXPECT_EQ(chosen.se_on, 0);
    ASSERT_EQ(app_write_system_file(), 0);
    app_apply_system_defaults();
    ASSERT_EQ(app_read_system_file(), 0);
    const SystemRecord& r = g_system_record;
    EXPECT_EQ(r.text_delay, 2);
    EXPECT_EQ(r.auto_wait, 1);
    EXPECT_EQ(r.mark_read, 0);
    EXPECT_EQ(r.stop_at_unread, 1);
    EXPECT_EQ(r.bgm_step, 1);
    EXPECT_EQ(r.bgm_volume, g_volume_steps[1]);
    EXPECT_EQ(r.se_step, 0);
    EXPECT_EQ(r.se_volume, 0);
    EXPECT_EQ(r.voice_step, 4);
    EXPECT_EQ(r.voice_volume, 127);
    EXPECT_EQ(r.se_on, 0);
    EXPECT_EQ(r.voice_on, 1);
}

TEST_F(SystemMenu, OutOfRangeOptionsStillLightOneButton) {
    g_system_record.bgm_step = 200;
    g_system_record.text_delay = 9;
    step(0);
    EXPECT_EQ(g_system_record.bgm_step, 4);
    EXPECT_EQ(g_system_record.text_delay, 2) << "button 0, the slowest";
}

// A click on "full screen", a plain step, the click again and a plain step. The stand-in
// for the window thread takes each request and carries the switch out (storing
// the mode, as a switch does) or finds it refused.
TEST_F(SystemMenu, FullScreenIsRequestedOnceAndTheOptionShowsTheModeInForce) {
    const struct {
        bool switch_succeeds;
        int requests;  // over the two clicks
        int mode_after;
    } cases[] = {
        {true, 1, 1},   // the option then reads as chosen: the second click asks nothing
        {false, 2, 0},  // refused: still windowed, and the second click asks again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switch_succeeds);
        g_settings_display_mode = 0;
        std::atomic<int> requests{0};
        std::atomic<bool> done{false};
        int delays[4] = {};
        std::thread menu([&] {
            inp_set_cursor_pos(400, 92);
            delays[0] = step(0, INP_ENTER);
            delays[1] = step(0);
            delays[2] = step(0, INP_ENTER);
            delays[3] = step(0);
            done = true;
        });
        while (!done) {
            if (g_fullscreen_request.load() == 1) {
                ++requests;
                if (c.switch_succeeds) g_settings_display_mode = 1;
                g_fullscreen_request = 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        menu.join();
        EXPECT_EQ(requests, c.requests);
        EXPECT_EQ(g_settings_display_mode, c.mode_after);
        EXPECT_EQ(delays[0], 10);
        EXPECT_EQ(delays[1], 0);
        EXPECT_EQ(delays[3], 0);
        EXPECT_EQ(g_sprites[397].src_x, 112 * 1) << "full screen lit under the pointer";
        EXPECT_EQ(g_sprites[396].src_x, c.mode_after == 0 ? 80 * 2 : 0) << "windowed selected while in force";
        EXPECT_EQ(g_windowed_request, 0);
    }
}

TEST_F(SystemMenu, EscapeOrARightClickCancels) {
    for (const char* journal : {"40 key down ESCAPE\n", "1 move 620 470\n40 press right\n41 release right\n"}) {
        play(journal);
        s8 command = 0;
        ui_run_system_menu(1, &command);
        EXPECT_EQ(command, kSysMenuBackToGame) << journal;
        EXPECT_GE(headless_frame_count(), 40u);
    }
}

// A step that moves the focus pauses the menu's input for the next 9 frames:
// a held arrow steps every 10 frames, and Esc is read again 10 frames on.
TEST_F(SystemMenu, AKeyStepPausesTheInputForNineFrames) {
    const struct {
        const char* what;
        std::string journal;  // a last Esc at frame 150 closes the menu in any case
        int row;              // the command focused at the end
        u32 closed_at;        // the frame whose Esc closed the menu
    } cases[] = {
        {"Down held for 31 frames steps four times", "60 key down DOWN\n91 key up DOWN\n", 4, 150},
        {"Esc 10 frames after a Down closes", tap(60, "DOWN") + tap(70, "ESCAPE"), 1, 70},
        {"Esc 9 frames after a Down is not read", tap(60, "DOWN") + tap(69, "ESCAPE"), 1, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        play(c.journal + tap(150, "ESCAPE"));
        s8 command = 0;
        ui_run_system_menu(1, &command);
        EXPECT_EQ(command, kSysMenuBackToGame);
        EXPECT_EQ(g_sysmenu_focus_column, 0);
        EXPECT_EQ(g_sysmenu_focus_row, c.row);
        EXPECT_EQ(headless_frame_count(), c.closed_at);
    }
}

TEST_F(SystemMenu, ShownAgainItNeitherFadesNorMovesThePointer) {
    const struct {
        s8 command_in;
        bool fades;  // a fresh opening fades in over 30 frames before it reads a key
        int pointer_y;
    } cases[] = {{kSysMenuShownAgain, false, 300}, {0, true, 116}};
    for (const auto& c : cases) {
        std::string journal = "0 move 400 300\n";
        for (u32 f = 2; f < 60; f += 2) journal += tap(f, "ESCAPE");
        play(journal);
        s8 command = c.command_in;
        ui_run_system_menu(1, &command);
        EXPECT_EQ(command, kSysMenuBackToGame);
        if (c.fades) EXPECT_GT(headless_frame_count(), 30u);
        else EXPECT_EQ(headless_frame_count(), 2u);
        EXPECT_EQ(inp_get_mouse_state()->client_y, c.pointer_y) << int(c.command_in);
    }
}

}  // namespace
