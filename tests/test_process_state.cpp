// The program's process-wide state: every writable variable of the game's and
// the platform's libraries, thread_local ones too, is put back by a reset or
// named, with its file where its name is not the only one, as kept for the
// whole process with its reason; the resets give a fresh process's values; and the
// tests' listener fails a test that leaves the window's Close item greyed.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app_display_mode.h"
#include "app/app_main.h"
#include "app/app_run_state.h"
#include "app/app_system_file.h"
#include "gfx/gfx_device.h"
#include "gfx/gfx_sprites.h"
#include "input/inp_keys.h"
#include "audio/snd_fades.h"
#include "input/inp_mouse.h"
#include "plat_thread.h"
#include "plat_window.h"
#include "testing/plat_headless.h"
#include "script/vm_game_state.h"
#include "script/vm_interp.h"
#include "support/fresh_state_values.h"
#include "support/process_state_coverage.h"
#include "support/run_process.h"
#include "ui/ui_gallery.h"
#include "ui/ui_music_room.h"
#include "ui/ui_system_menu.h"
#include "ui/ui_title.h"

namespace {

TEST(ProcessState, EveryWritableVariableIsResetOrKeptForTheProcessWithItsReason) {
    const std::vector<StateEntry> entries = state_entries();
    for (const StateEntry& entry : entries) {
        if (entry.kind != StateEntry::Kind::kept) continue;
        EXPECT_FALSE(entry.why.empty()) << entry.name << " (" << entry.owner << ") is kept for the process with no reason";
    }
    std::string error;
    const std::vector<CoveredVariable> variables = library_coverage(entries, error);
    ASSERT_TRUE(error.empty()) << error;
    // The libraries' own: the symbol tables were read (a reading that finds nothing checks nothing).
    ASSERT_GT(variables.size(), 200u);
    for (const CoveredVariable& c : variables)
        EXPECT_TRUE(c.entry != nullptr)
            << c.variable.name << (c.variable.thread_local_ ? " (thread_local, " : " (") << c.variable.file
            << ") is put back by no reset and named in no list of the process's state"
            << (c.problem.empty() ? "" : ": " + c.problem) << ": a test would start from what an earlier one left in it";
}

// One variable with a value no fresh process holds, and how it looks fresh.
struct ResetCase {
    const char* variable;
    std::function<void()> dirty;
    std::function<bool()> is_fresh;
};

TEST(ProcessState, TheResetsGiveTheValuesAFreshProcessHolds) {
    const ResetCase cases[] = {
        {"g_game_state.game_vars", [] { g_game_state.game_vars[1] = 2; }, [] { return g_game_state.game_vars[1] == 0; }},
        {"g_logo_shown", [] { g_logo_shown = 1; }, [] { return g_logo_shown == 0; }},
        {"g_title_item_counts", [] { g_title_item_counts[0] = 12; },
         [] { return g_title_item_counts[0] == 2 && g_title_item_counts[1] == 3; }},
        {"g_title_selection", [] { g_title_selection[1] = 4; },
         [] { return g_title_selection[0] == -1 && g_title_selection[1] == -1; }},
        {"g_gallery_cursor_x", [] { g_gallery_cursor_x = 3; }, [] { return g_gallery_cursor_x == -1; }},
        {"g_music_room_hover", [] { g_music_room_hover = 1; }, [] { return g_music_room_hover == -1; }},
        {"g_windowed", [] { g_windowed = 0; }, [] { return g_windowed == 1; }},
        {"g_device_type", [] { g_device_type = PLAT_DEVTYPE_HAL + 1; }, [] { return g_device_type == PLAT_DEVTYPE_HAL; }},
        {"g_picture_texture_format", [] { g_picture_texture_format = PLAT_FMT_A4R4G4B4; },
         [] { return g_picture_texture_format == PLAT_FMT_A8R8G8B8; }},
        {"g_sprites", [] { g_sprites[7].w = 33; }, [] { return g_sprites[7].w == 0; }},
        {"g_key_state", [] { g_key_state[28] = 0x80; }, [] { return g_key_state[28] == 0; }},
        {"g_config_record", [] { g_config_record.movie_mode = 3; }, [] { return g_config_record.movie_mode == 0; }},
        {"g_timer_period", [] { g_timer_period = 1; }, [] { return g_timer_period == 0xFFFFFFFFu; }},
    };
    for (const ResetCase& c : cases) c.dirty();
    app_reset_all_run_state();
    for (const ResetCase& c : cases) EXPECT_TRUE(c.is_fresh()) << c.variable << " was not put back";
}

bool names(const std::vector<std::string>& found, const std::string& variable) {
    for (const std::string& line : found)
        if (line.rfind(variable, 0) == 0) return true;
    return false;
}

std::string lines(const std::vector<std::string>& found) {
    std::string text;
    for (const std::string& line : found) text += line + "\n";
    return text;
}

// The values are found where the program keeps them: a global, a file's own,
// a record's field past its first byte, this thread's thread_local, and the
// platform's; the reset then gives each its fresh bytes back.
TEST(ProcessState, TheFreshValuesNameEachVariableThatHoldsOtherBytes) {
    FreshStateValues fresh;
    std::string error;
    fresh.take(error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_TRUE(fresh.not_fresh().empty()) << lines(fresh.not_fresh());
    g_wheel_up = 1;
    g_sysmenu_focus_column = 3;
    g_bgm_fade.elapsed = 9;
    plat_random_seed(77);
    const PlatLocalTime noon{2026, 12, 15, 12, 0, 0};
    plat_set_fixed_local_time(&noon);
    const std::vector<std::string> found = fresh.not_fresh();
    EXPECT_TRUE(names(found, "g_wheel_up (inp_mouse.cpp, inp): its reset left 01 00")) << lines(found);
    EXPECT_TRUE(names(found, "g_sysmenu_focus_column (ui_system_menu.cpp, ui): its reset left 03")) << lines(found);
    EXPECT_TRUE(names(found, "g_bgm_fade (snd_fades.cpp, snd): its reset left 09 00 00 00 at byte 8")) << lines(found);
    EXPECT_TRUE(names(found, "t_random_state (plat_thread_std.cpp, platform)")) << lines(found);
    EXPECT_TRUE(names(found, "g_time_fixed (plat_thread_std.cpp, platform)")) << lines(found);
    EXPECT_TRUE(names(found, "g_fixed_time (plat_thread_std.cpp, platform)")) << lines(found);
    EXPECT_EQ(found.size(), 6u) << lines(found);
    headless_configure(HeadlessConfig{});
    app_reset_all_run_state();
    EXPECT_TRUE(fresh.not_fresh().empty()) << lines(fresh.not_fresh());
}

// This test program run again on the named tests alone, disabled ones
// included, in their order and once, whatever the run that started it asked.
ProcessResult run_this_program_on(const std::string& tests) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    return run_process("env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX -u GTEST_FILTER -u GTEST_SHUFFLE -u GTEST_REPEAT " +
                           shell_quote(self) + " --gtest_also_run_disabled_tests --gtest_shuffle=0 --gtest_repeat=1 "
                           "--gtest_filter=" + tests,
                       true);
}

// Run only as the child of the test below, before its second test: it leaves
// the screens', the input's and the sound's state as a run would.
TEST(DISABLED_ListenerChild, LeavesTheMenuTheWheelAndAFadeSet) {
    g_sysmenu_focus_column = 3;
    g_wheel_up = 1;
    g_bgm_fade = SoundFade{2, 30, 12};
    plat_random_seed(5);
}
TEST(DISABLED_ListenerChild, StartsAfterIt) {}

// The listener compares after its resets: a test that follows one that set
// the variables starts from a fresh process's values, or fails naming them.
TEST(ProcessState, ATestAfterOneThatSetTheStateStartsFromFreshValues) {
    const ProcessResult run = run_this_program_on(
        "DISABLED_ListenerChild.LeavesTheMenuTheWheelAndAFadeSet:DISABLED_ListenerChild.StartsAfterIt");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("[       OK ] DISABLED_ListenerChild.StartsAfterIt"), std::string::npos) << run.output;
}

// Run only as the child of the test below: its suite's set-up, which runs before
// its first test, leaves the wheel set, as a suite that builds something once
// for its tests leaves what it built.
class DISABLED_SuiteSetUpChild : public testing::Test {
protected:
    static void SetUpTestSuite() { g_wheel_up = 1; }
};
TEST_F(DISABLED_SuiteSetUpChild, IsTheFirstTestRun) {}

// The fresh values are a fresh process's also when the first test run belongs
// to a suite with a set-up of its own (as one test run alone by ctest does).
TEST(ProcessState, TheFreshValuesAreTakenBeforeTheFirstSuitesSetUp) {
    const ProcessResult run = run_this_program_on("DISABLED_SuiteSetUpChild.IsTheFirstTestRun");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("[       OK ] DISABLED_SuiteSetUpChild.IsTheFirstTestRun"), std::string::npos)
        << run.output;
}

// Run only as the child of the test below: it leaves Close greyed and nothing else.
TEST(DISABLED_ListenerChild, LeavesCloseGreyed) { plat_window_enable_close(false); }

TEST(ProcessState, TheListenerFailsATestThatLeavesCloseGreyed) {
    const ProcessResult run = run_this_program_on("DISABLED_ListenerChild.LeavesCloseGreyed");
    EXPECT_NE(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("the test left the window's Close item greyed"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[  FAILED  ] DISABLED_ListenerChild.LeavesCloseGreyed"), std::string::npos)
        << run.output;
}

}  // namespace
