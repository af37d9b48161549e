// Every record this program writes, it accepts: a game played on the stage is
// saved wherever it stops for a frame (every wait the player can save at among
// them), each record passes the record check, and loaded back it goes on from
// the same place. Played on crafted scripts whose texts hold the end bytes of
// the other reader, and on the demo's story.
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "content/arc_content_table.h"
#include "script/stage_fixture.h"
#include "script/vm_fullscreen.h"
#include "script/vm_restore.h"
#include "script/vm_state_check.h"
#include "ui/ui_scene_backup.h"

using namespace vt_test;

namespace {

constexpr u8 kOpcodeChoice = 43;
constexpr int kStopsAtMost = 20000;

class SaveRoundTrip : public StageScene {
protected:
    // Plays from a new game to the end, the first choice picked at every list,
    // saving and loading back at every stop; the stops seen.
    int play_saving_everywhere() {
        vm_reset_game();
        g_return_to_title = 0;
        int stops = 0;
        while (run_to_next_frame() && stops < kStopsAtMost) {
            ++stops;
            if (HasFailure()) break;
            EXPECT_EQ(g_interp_stopped, 0) << "the script stopped at " << where(g_game_state) << ": " << printed_;
            if (g_interp_stopped != 0) break;
            const GameState playing = g_game_state;
            save_and_load_back();
            g_game_state = playing;
            vm_load_script(playing.script_no);
            g_restore_flag = 0;
            if (at_open_choice_list()) pick_the_first_choice();
        }
        EXPECT_LT(stops, kStopsAtMost) << "the game did not end";
        return stops;
    }

    std::string printed_;

private:
    static std::string where(const GameState& s) {
        std::ostringstream out;
        out << "script " << s.script_no << " position " << s.pc << " resume point " << s.restore_pc
            << (s.fs_mode != 0 ? " on a page" : " in the window");
        return out.str();
    }

    // Runs units until the game steps a frame (true) or reaches its end (false).
    bool run_to_next_frame() {
        testing::internal::CaptureStdout();
        bool stepped = false;
        {
            StopAtFirstFrame stop;
            try {
                vm_run_units();
            } catch (const VmThreadExit&) {
                stepped = true;
            }
        }
        printed_ = testing::internal::GetCapturedStdout();
        return stepped;
    }

    // The record a save makes now, checked as a load checks it, then loaded and
    // rebuilt: the game comes back to the same unit.
    void save_and_load_back() {
        ui_copy_scene_to_state();
        GameState saved;
        std::memcpy(&saved, &g_game_state, sizeof saved);
        SCOPED_TRACE("saved at " + where(saved));
        std::string why;
        ASSERT_TRUE(vm_game_state_loadable(saved, &why)) << why;

        std::memcpy(&g_game_state, &saved, sizeof g_game_state);
        g_restore_flag = 1;
        testing::internal::CaptureStdout();
        {
            StopAtFirstFrame stop;
            try {
                vm_rebuild_after_load(1);
            } catch (const VmThreadExit&) {  // the fade in: the screen is rebuilt
            }
        }
        testing::internal::GetCapturedStdout();  // the restored texts' lines, told at every load
        // What the rebuild does after its fade: only a restored message or list
        // in the window clears the flag itself.
        const u8* unit = g_script_code + g_game_state.restore_pc;
        const bool clears_itself = unit[0] == TOKEN_MESSAGE_TEXT || (unit[0] == TOKEN_COMMAND && unit[1] == kOpcodeChoice);
        if (g_game_state.fs_mode == 1 || !clears_itself) g_restore_flag = 0;

        ASSERT_TRUE(run_to_next_frame()) << "the loaded game ended";
        EXPECT_EQ(g_interp_stopped, 0) << printed_;
        EXPECT_EQ(g_game_state.script_no, saved.script_no);
        EXPECT_EQ(g_game_state.restore_pc, saved.restore_pc);
        EXPECT_EQ(g_game_state.call_depth, saved.call_depth);
        // A page is laid out again from its start; in the window the very unit
        // saved at stops again where it stopped.
        if (saved.fs_mode == 0) {
            EXPECT_EQ(g_game_state.pc, saved.pc);
        }
    }

    static bool at_open_choice_list() {
        return g_game_state.choice_menu_open != 0 && g_game_state.choice_count != 0 &&
               g_script_code[g_game_state.restore_pc] == TOKEN_COMMAND &&
               g_script_code[g_game_state.restore_pc + 1] == kOpcodeChoice;
    }
    static void pick_the_first_choice() {
        g_game_state.pc = g_game_state.choice_target[0];
        g_game_state.choice_count = 0;
        g_game_state.choice_menu_open = 0;
    }
};

// Names, messages, choices and a page whose texts hold 0xA9 and 0xAB at even
// offsets (where the window's and the page's readers end them apart) and at
// odd ones, in the script and inside a called one.
TEST_F(SaveRoundTrip, CraftedScriptsLoadBackAtEveryStop) {
    const char* const texts =
        "bytes A8 00 00 00  AB B1 82 A0  A9 00 00 00\n"   // a name holding 0xAB
        "bytes AA 00 02 00  A9 B1 82 A0  AB 00 00 00\n"   // a message holding 0xA9
        "msg 3 \"あ\"\n"
        "bytes AA 00 04 00  82 A9 82 AB  AB 00 00 00\n"   // both at odd offsets
        "msg 5 \"い\"\n";
    const std::string story = std::string("msg 1 \"いち\"\n") + texts +
                              "choice_add @a, \"あ\"\nchoice_add @a, \"い\"\nchoice\n"
                              "a: call 2\n"
                              "fs_begin\nfs_page\n" + texts + "fs_wait\nfs_page\n" + texts + "fs_wait\nfs_end\n"
                              "msg 9 \"お\"\nend";
    write_content({{1, story}, {2, std::string(texts) + "fs_begin\nfs_page\n" + texts + "fs_wait\nfs_end\nreturn"}});
    // Script 1's five messages, its list, the called script's four messages
    // and page, script 1's two pages and its last message.
    EXPECT_EQ(play_saving_everywhere(), 14);
}

TEST_F(SaveRoundTrip, TheDemoStoryLoadsBackAtEveryStop) {
    const std::filesystem::path content = std::filesystem::path(VT_BINARY_DIR) / "demo_content";
    ASSERT_TRUE(std::filesystem::is_directory(content)) << "the demo content is built with the program";
    plat_set_game_folder(content.string());
    arc_reset_content_table();
    EXPECT_GT(play_saving_everywhere(), 100) << "the story stops hundreds of times";
}

}  // namespace
