// A test that needs something the set-up installs (scripts/install-deps.sh) and
// cannot find it: skipped on a developer's machine, a failure under CI (CI set),
// where the set-up has run and a skip would hide the missing install step.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

inline bool running_under_ci() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0' && std::strcmp(ci, "0") != 0 && std::strcmp(ci, "false") != 0;
}

inline ::testing::TestPartResult::Type set_up_missing_result() {
    return running_under_ci() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip;
}

// Marks the test as skipped, or as failed under CI, and goes on: for one row of
// a table whose other rows still run. Takes a message with <<.
#define MARK_SKIPPED_OR_FAILED_UNDER_CI() GTEST_MESSAGE_("", set_up_missing_result())
// Ends the test as skipped, or as failed under CI; takes a message with <<.
#define SKIP_OR_FAIL_UNDER_CI() return MARK_SKIPPED_OR_FAILED_UNDER_CI()
