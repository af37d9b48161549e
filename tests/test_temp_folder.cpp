// The tests' temporary folders and files: made fresh, removed when their test
// ends, kept (their paths said) when it fails. Each case runs a test of this
// program in a child process of its own, under a folder of the parent's.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "support/run_process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// What the child's first test made.
std::vector<fs::path> made_in_the_child;

// Run only in a child of the tests below, Passes or Fails (or both), then
// Looks. Each of the first two makes a folder (with a file in it and a folder
// inside that it cannot write) and a file, and says their paths, and a folder
// for the whole run, as shared content is made; Looks says which are there.
void make_and_say() {
    const fs::path folder = fresh_temp_folder("vt_child"), file = fresh_temp_file("vt_child", ".txt");
    std::ofstream(folder / "inside.txt") << "x";
    fs::create_directories(folder / "locked" / "deeper");
    ASSERT_EQ(chmod((folder / "locked").c_str(), 0500), 0);
    ASSERT_NE(fresh_temp_folder("vt_child"), folder) << "two folders of one name are one";
    made_in_the_child = {folder, file};
    std::cout << "made: " << folder.string() << "\nmade: " << file.string() << "\n";
    std::cout << "made for the run: " << run_temp_folder("vt_child_run").string() << "\n";
}

TEST(DISABLED_TempChild, Passes) { make_and_say(); }

TEST(DISABLED_TempChild, Fails) {
    make_and_say();
    ADD_FAILURE() << "a failure, as asked";
}

TEST(DISABLED_TempChild, Looks) {
    for (const fs::path& p : made_in_the_child)
        std::cout << (fs::exists(fs::symlink_status(p)) ? "there at the next test: " : "gone by the next test: ") << p.string()
                  << "\n";
}

struct ChildRun {
    std::string output;
    std::vector<fs::path> made;
    std::vector<fs::path> made_for_the_run;
};

std::vector<fs::path> paths_said(const std::string& output, const std::string& before) {
    std::vector<fs::path> paths;
    const std::regex line("(^|\n)" + before + "(\\S+)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        paths.emplace_back((*it)[2].str());
    return paths;
}

// Runs the child tests named (Passes, Fails), then Looks.
ChildRun run_child(const fs::path& under, const std::vector<std::string>& tests) {
    std::string filter;
    for (const std::string& test : tests) filter += "DISABLED_TempChild." + test + ":";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // The child runs just the tests named, whatever shard of a sharded run this one is.
    ProcessResult r = run_process("env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX TEST_TMPDIR=" +
                                      shell_quote(under.string() + "/") + " " + shell_quote(self) +
                                      " --gtest_also_run_disabled_tests --gtest_shuffle=0 --gtest_filter=" + filter +
                                      "DISABLED_TempChild.Looks",
                                  true);
    return {r.output, paths_said(r.output, "made: "), paths_said(r.output, "made for the run: ")};
}

TEST(TempFolder, APassingTestsFoldersAndFilesGoWhenItEnds) {
    const fs::path under = fresh_temp_folder("vt_children");
    const ChildRun run = run_child(under, {"Passes"});
    ASSERT_EQ(run.made.size(), 2u) << run.output;
    for (const fs::path& p : run.made) {
        EXPECT_EQ(p.parent_path(), under) << run.output;
        EXPECT_EQ(p.filename().string().rfind("vt_child_DISABLED_TempChild_Passes_", 0), 0u) << p;
        EXPECT_NE(run.output.find("gone by the next test: " + p.string() + "\n"), std::string::npos) << run.output;
    }
    EXPECT_TRUE(fs::is_empty(under)) << run.output;
    EXPECT_EQ(run.output.find("kept for a look"), std::string::npos) << run.output;
}

TEST(TempFolder, AFailedTestsStayWithTheirPathsSaid) {
    const fs::path under = fresh_temp_folder("vt_children");
    const ChildRun run = run_child(under, {"Fails"});
    ASSERT_EQ(run.made.size(), 2u) << run.output;
    for (const fs::path& p : run.made) {
        EXPECT_TRUE(fs::exists(p)) << p;
        EXPECT_NE(run.output.find("there at the next test: " + p.string() + "\n"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("kept for a look: " + p.string() + "\n"), std::string::npos) << run.output;
    }
    EXPECT_TRUE(fs::exists(run.made[0] / "inside.txt"));
    // Left for the parent's own folder to take away, which opens the locked one up.
}

// One failure keeps that test's folders and files, not those of the tests that
// passed beside it nor the content the run made for all its tests.
TEST(TempFolder, AFailedRunKeepsOnlyTheFailedTestsOwn) {
    const fs::path under = fresh_temp_folder("vt_children");
    const ChildRun run = run_child(under, {"Passes", "Fails"});
    ASSERT_EQ(run.made.size(), 4u) << run.output;
    ASSERT_EQ(run.made_for_the_run.size(), 2u) << run.output;
    for (const fs::path& p : run.made_for_the_run) EXPECT_FALSE(fs::exists(p)) << "kept: " << p << "\n" << run.output;
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(under)) left.push_back(entry.path().filename());
    EXPECT_EQ(left.size(), 3u) << run.output;  // the two folders and the file of the failed test
    for (const std::string& name : left)
        EXPECT_EQ(name.rfind("vt_child_DISABLED_TempChild_Fails_", 0), 0u) << "kept: " << name << "\n" << run.output;
    EXPECT_EQ(run.output.find("kept for a look: " + run.made_for_the_run[0].string()), std::string::npos);
}

}  // namespace
