// The real player in an empty game folder: the first picture the game asks
// for is missing, so its game thread asks for a message box at once, at times
// before the window thread has begun its loop. Ended by SIGTERM at each moment
// of that box's life, the player ends in order, with nothing said by the
// sanitizers (the sanitizer build's tests run its player, here with its leak
// checks on).
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "support/real_window.h"

namespace {

using namespace real_window;

const std::string kErrorCaption = "\xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc";  // エラー, the missing picture's box

// The leak checks on, and the suite's own list of what a library keeps for
// good, whether or not the test runs under ctest.
std::vector<std::string> sanitizer_environment() {
    return {"ASAN_OPTIONS=detect_leaks=1:abort_on_error=1",
            "LSAN_OPTIONS=suppressions=" + std::string(VT_SOURCE_DIR) + "/tests/lsan.supp",
            "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"};
}

enum class Moment { window_appears, box_asked_for, box_up, box_up_and_a_second_copy, box_gone };

struct MomentCase {
    Moment moment;
    const char* name;
};

constexpr MomentCase kMoments[] = {
    {Moment::window_appears, "as its main window appears"},
    {Moment::box_asked_for, "while its first box is asked for"},
    {Moment::box_up, "while its first box is up"},
    {Moment::box_up_and_a_second_copy, "while its first box is up and a second copy was refused"},
    {Moment::box_gone, "once its first box was answered and is gone"},
};

// Each moment is met this many times, on a fresh folder each time.
constexpr int kRounds = 2;

class SdlEarlyBox : public XvfbSession {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start_session("veltrane_sdl_early_box")); }

    // Whether the player has a box process for the missing picture (started,
    // whether or not its window is there yet).
    static bool box_process_started(pid_t player) {
        const std::string wanted = "VELTRANE_BOX_CAPTION=" + kErrorCaption;
        for (pid_t box : descendants(player)) {
            std::istringstream environment(read_proc_file("/proc/" + std::to_string(box) + "/environ"));
            std::string entry;
            while (std::getline(environment, entry, '\0'))
                if (entry == wanted) return true;
        }
        return false;
    }

    // The box's window once it is shown; empty when none came.
    std::string shown_box() {
        std::string id;
        eventually(
            [&] {
                std::optional<TopWindow> box = find_window(display_, kErrorCaption);
                if (box && viewable(box->id)) id = box->id;
                return !id.empty();
            },
            std::chrono::seconds(60));
        return id;
    }

    // Brings the player to the moment; false (with a failure) when it never came.
    bool reach(Moment moment, pid_t player) {
        switch (moment) {
            case Moment::window_appears:
                if (eventually([&] { return find_window(display_, "Veltrane").has_value(); }, std::chrono::seconds(60)))
                    return true;
                ADD_FAILURE() << "no main window came";
                return false;
            case Moment::box_asked_for:
                if (eventually([&] { return box_process_started(player); }, std::chrono::seconds(60))) return true;
                ADD_FAILURE() << "no box was asked for";
                return false;
            case Moment::box_up:
            case Moment::box_up_and_a_second_copy:
            case Moment::box_gone: break;
        }
        const std::string box = shown_box();
        if (box.empty()) {
            ADD_FAILURE() << "no box titled " << kErrorCaption << " was shown";
            return false;
        }
        if (moment == Moment::box_up_and_a_second_copy) {
            pid_t second = start_program(VT_PLAYER_EXE, game_folder_, sanitizer_environment());
            EXPECT_EQ(wait_player(second, std::chrono::seconds(60)), std::optional<int>(1)) << "the second copy";
        }
        if (moment == Moment::box_gone) {
            key(box, "Return");
            if (!eventually([&] { return !viewable(box); }, std::chrono::seconds(30))) {
                ADD_FAILURE() << "the box stayed after Return";
                return false;
            }
        }
        return true;
    }

    fs::path game_folder_;
};

TEST_F(SdlEarlyBox, EndSignalAtAnyMomentOfTheFirstBoxEndsInOrderWithNothingLeaked) {
    if (IsSkipped()) return;
    int run = 0;
    for (int round = 0; round < kRounds; ++round)
        for (const MomentCase& c : kMoments) {
            SCOPED_TRACE(std::string("ended ") + c.name + ", round " + std::to_string(round + 1));
            game_folder_ = folder_ / ("game" + std::to_string(++run));
            fs::create_directories(game_folder_);
            const size_t said_before = player_log().size();
            pid_t player = start_program(VT_PLAYER_EXE, game_folder_, sanitizer_environment());
            ASSERT_GT(player, 0);
            const bool reached = reach(c.moment, player);
            ASSERT_EQ(kill(player, SIGTERM), 0);
            std::optional<int> code = wait_player(player, std::chrono::seconds(60));
            const std::string said = player_log().substr(said_before);
            ASSERT_TRUE(reached) << said;
            EXPECT_EQ(code, std::optional<int>(0)) << "the player said:\n" << said;
            for (const char* report : {"Sanitizer", "runtime error"})
                EXPECT_EQ(said.find(report), std::string::npos) << "the player said:\n" << said;
            if (HasFailure()) return;
        }
}

// The moment above that the player meets only at times, met on every run: a
// program's own thread asks for a box while the window thread, its window
// made, has not begun its loop (it waits for that thread instead). The box is
// shown and answered without the asking thread calling SDL (the builds the
// tests run end a program that does with a line naming the caller).
TEST_F(SdlEarlyBox, ABoxAskedOffTheWindowThreadBeforeItsLoopIsShownAndAnswered) {
    if (IsSkipped()) return;
    const fs::path folder = folder_ / "early_box";
    fs::create_directories(folder);
    pid_t program = start_program(VT_EARLY_BOX_EXE, folder, sanitizer_environment());
    ASSERT_GT(program, 0);
    std::optional<int> ended;
    std::string box;
    eventually(
        [&] {
            ended = wait_player(program, std::chrono::milliseconds(0));
            std::optional<TopWindow> found = find_window(display_, "vt_early_box question");
            if (found && viewable(found->id)) box = found->id;
            return ended || !box.empty();
        },
        std::chrono::seconds(60));
    ASSERT_FALSE(ended) << "the program ended with " << *ended << " before its box; it said:\n" << player_log();
    ASSERT_FALSE(box.empty()) << "no box was shown; the program said:\n" << player_log();
    key(box, "Return");
    EXPECT_EQ(wait_player(program, std::chrono::seconds(60)), std::optional<int>(0)) << "the program said:\n"
                                                                                      << player_log();
    for (const char* report : {"Sanitizer", "runtime error", "off the window thread"})
        EXPECT_EQ(player_log().find(report), std::string::npos) << "the program said:\n" << player_log();
}

}  // namespace
