// Temporary folders for tests: unique per process, so that suites built twice
// (normal and sanitizer) can run at the same time without sharing files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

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

// A fresh, empty folder TempDir()/<name>_<pid>.
inline std::filesystem::path fresh_temp_folder(const std::string& name) {
    std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / (name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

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
