// A script that gives nothing stops the game with a line that names why (not
// there, damaged, no file descriptor left) and, when a call or a jump went to
// it, where that command stands.
#include <filesystem>
#include <fstream>
#include <memory>

#include "content/arc_content_table.h"
#include "script/vm_test_support.h"
#include "support/used_up_descriptors.h"

using namespace vt_test;

namespace {

enum class Descriptors {
    left,                    // opens work
    used_up_at_the_start,    // before the first script is loaded
    used_up_after_the_start  // once the first script is in memory
};

struct Case {
    const char* name;
    std::map<int, std::string> scripts;
    const char* damaged_script_file;  // written as a cut LZS header, or null
    u16 start;
    Descriptors descriptors;
    const char* line;
};

std::string run_until_stopped(const Case& c) {
    const std::string folder = write_scripts(c.scripts);
    if (c.damaged_script_file != nullptr)
        std::ofstream(folder + "/data/TAK/" + c.damaged_script_file, std::ios::binary) << "LZS";
    arc_reset_content_table();  // read again from this case's folder
    return run_to_fatal([&] {
        std::unique_ptr<UsedUpDescriptors> taken;
        if (c.descriptors == Descriptors::used_up_at_the_start) taken = std::make_unique<UsedUpDescriptors>();
        vm_reset_game_at(c.start);
        if (c.descriptors == Descriptors::used_up_after_the_start) taken = std::make_unique<UsedUpDescriptors>();
        if (taken != nullptr) {
            EXPECT_TRUE(taken->used_up());
        }
        g_return_to_title = 0;
        vm_run_units();
    });
}

TEST(VmScriptLoads, EachScriptThatGivesNothingIsSaidWithItsCauseAndPlace) {
    const Case cases[] = {
        {"a jump to a script that is not there", {{1, "jump 7"}}, nullptr, 1, Descriptors::left,
         "script 1: jump at position 0 goes to script 7, which is missing from the content\n"},
        {"a call further on to a script that is not there", {{1, "let v[1], 1\ncall 7"}}, nullptr, 1,
         Descriptors::left, "script 1: call at position 12 goes to script 7, which is missing from the content\n"},
        {"a jump to a damaged script", {{1, "jump 2"}}, "TAK00002.BIN", 1, Descriptors::left,
         "script 1: jump at position 0 goes to script 2, which is damaged\n"},
        {"a jump with no file descriptor left", {{1, "jump 2"}, {2, "end"}}, nullptr, 1,
         Descriptors::used_up_after_the_start,
         "script 1: jump at position 0 goes to script 2, which cannot be opened (too many open files)\n"},
        {"a game begun at a script that is not there", {{1, "end"}}, nullptr, 42, Descriptors::left,
         "script 42: the script entry is missing from the content\n"},
        {"a game begun with no file descriptor left", {{1, "end"}}, nullptr, 1, Descriptors::used_up_at_the_start,
         "script 1: the script entry cannot be opened (too many open files)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string printed = run_until_stopped(c);
        EXPECT_NE(printed.find(c.line), std::string::npos) << printed;
        EXPECT_EQ(g_interp_stopped, 1);
    }
    vm_free_script();
}

}  // namespace
