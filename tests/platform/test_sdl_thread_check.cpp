// The window-thread check of the SDL backend: once SDL is started, a call of
// the backend's SDL functions from any other thread ends the program with a
// line naming the caller.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <thread>

#include "sdl/sdl_thread_check.h"

namespace {

constexpr int kCallLine = __LINE__ + 1;
void enter_sdl() { sdl::expect_window_thread(); }

// The line the check prints for enter_sdl, as a regular expression.
std::string line_for_enter_sdl() {
    return "veltrane: SDL entered off the window thread by enter_sdl \\(test_sdl_thread_check\\.cpp:" +
           std::to_string(kCallLine) + "\\); only the window thread may call SDL";
}

// In a process of its own (it aborts): the thread that started SDL calls on,
// another thread's call aborts with the line.
TEST(SdlThreadCheck, ACallFromAnotherThreadAbortsNamingTheCaller) {
    // The process is started afresh rather than forked: the suite's watchdog
    // thread runs beside every test. The style is put back for the tests after.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            sdl::note_window_thread();
            sdl::expect_window_thread();  // would abort naming this line, not enter_sdl's
            std::thread(enter_sdl).join();
        },
        testing::KilledBySignal(SIGABRT), line_for_enter_sdl());
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
