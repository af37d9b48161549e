// The headless runner's command line: options, errors, the quit at the frame limit and the state dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/run_process.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

fs::path make_folder(const std::string& name) { return fresh_temp_folder("vt_runner_" + name); }

std::string runner() { return shell_quote(VT_HEADLESS_EXE); }

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(HeadlessRunner, RejectsBadCommandLines) {
    fs::path dir = make_folder("bad");
    const std::string cases[] = {
        "",                                         // no content folder
        "--frames",                                 // option without its value
        "--frames ten " + shell_quote(dir),         // not a number
        "--bogus " + shell_quote(dir),              // unknown option
        shell_quote(dir) + " " + shell_quote(dir),  // two folders
        shell_quote((dir / "missing").string()),    // no such folder
        "--journal " + shell_quote((dir / "none.txt").string()) + " " + shell_quote(dir),
    };
    for (const std::string& args : cases) {
        ProcessResult r = run_process(runner() + " " + args, true);
        EXPECT_EQ(r.exit_code, 2) << args << "\n" << r.output;
    }
}

TEST(HeadlessRunner, BadJournalLineIsReportedWithItsNumber) {
    fs::path dir = make_folder("journal");
    std::ofstream(dir / "j.txt") << "1 key down RETURN\n2 fly\n";
    ProcessResult r = run_process(runner() + " --journal " + shell_quote((dir / "j.txt").string()) + " " +
                                      shell_quote(dir.string()),
                                  true);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.output.find("journal line 2"), std::string::npos) << r.output;
}

// The frame limit ends the run through the quit prompt; two runs dump the same state.
TEST(HeadlessRunner, FrameLimitQuitsAndDumpsTheState) {
    fs::path dir = make_folder("limit");
    std::string first, second;
    for (std::string* dump : {&first, &second}) {
        fs::path out = dir / "state.bin";
        fs::remove(out);
        ProcessResult r = run_process(runner() + " --frames 5 --dump-state " + shell_quote(out.string()) + " " +
                                      shell_quote(dir.string()));
        EXPECT_EQ(r.exit_code, 0) << r.output;
        *dump = read_file(out);
        ASSERT_EQ(dump->size(), 4928u);
    }
    EXPECT_EQ(first, second);
}

}  // namespace
