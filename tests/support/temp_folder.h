// Temporary folders and files for tests. Each is made by mkdtemp/mkstemp under
// TempDir() ($TMPDIR, or /tmp): the user's own, at a name no other run (of
// this user or another, of the normal or the sanitizer build) can hold. Each
// goes when the test that made it ends; a failed test's stay, their paths
// printed ("kept for a look: PATH"), so that what it saw can be looked at.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// The running test's suite and name as one folder-name part. A parameterised
// test's names hold a slash before their case, which would otherwise make a
// parent folder every case and every user's run shares.
inline std::string current_test_folder_part() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string part = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : part)
        if (c == '/') c = '_';
    return part;
}

// A fresh, empty folder TempDir()/<name>_<suite>_<test>_XXXXXX (all before
// the XXXXXX cut to 40 characters, so that paths inside stay short). Made in a
// test, it is removed when the test ends (after its fixture is gone, so after
// any program the fixture started and ended); made in a suite's set-up, when
// the suite ends.
std::filesystem::path fresh_temp_folder(const std::string& name);

// A fresh, empty file TempDir()/<name>_<suite>_<test>_XXXXXX<suffix>,
// removed as a folder of fresh_temp_folder is.
std::filesystem::path fresh_temp_file(const std::string& name, const std::string& suffix = "");

// A fresh, empty folder for the whole run: content that the tests of a process
// share and make once. Removed when the run's last test has ended, also when a
// test failed (only a failed test's own folders are kept).
std::filesystem::path run_temp_folder(const std::string& name);

// A private copy of the built demo content in folder/content: a run writes its
// save folder and glyph cache there, never into the shared build tree (a glyph
// cache a played game left in the built content is not taken).
inline std::filesystem::path copy_demo_content(const std::filesystem::path& folder) {
    std::filesystem::path content = folder / "content";
    std::filesystem::copy(VT_BINARY_DIR "/demo_content", content, std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(content / "save");
    std::filesystem::remove(content / "font.bin");
    return content;
}
