// Every content tool a modder runs answers --help and refuses an option it does
// not know, before it writes anything (a folder named "--help" was one).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/run_process.h"
#include "support/temp_folder.h"
#include "testing/plat_headless_device.h"

namespace fs = std::filesystem;

namespace {

struct ToolCase {
    const char* tool;
    // Operands the tool would take for its work, so that an unknown option among
    // them would otherwise be read as an input or an output name.
    const char* operands;
};

const ToolCase kTools[] = {
    {"vt_asm", "in.vts"},
    {"vt_pack", "data out"},
    {"vt_sound", ""},
    {"vt_picture", "tx4 in.png"},
    {"vt_demo_preview", ""},
    {"vt_demo_build", "out"},
};

// A folder with the inputs the operands name: a script and a picture.
fs::path folder_with_inputs() {
    const fs::path folder = fresh_temp_folder("vt_tool_options");
    std::ofstream(folder / "in.vts") << "end\n";
    const u32 pixels[4] = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u};
    EXPECT_TRUE(headless_write_png((folder / "in.png").string(), pixels, 2, 2));
    fs::create_directories(folder / "data");
    return folder;
}

std::set<std::string> everything_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(e.path(), folder).string());
    return names;
}

ProcessResult run_in(const fs::path& folder, const ToolCase& tool, const std::string& arguments, bool with_stderr) {
    return run_process("cd " + shell_quote(folder.string()) + " && " + VT_BINARY_DIR + "/" + tool.tool + " " + arguments,
                       with_stderr);
}

}  // namespace

TEST(VtToolOptions, HelpPrintsUsageAndWritesNothing) {
    for (const ToolCase& tool : kTools) {
        const fs::path folder = folder_with_inputs();
        const std::set<std::string> before = everything_in(folder);
        for (const std::string& arguments : {std::string("--help"), std::string(tool.operands) + " --help"}) {
            const ProcessResult r = run_in(folder, tool, arguments, false);
            EXPECT_EQ(r.exit_code, 0) << tool.tool << " " << arguments;
            EXPECT_EQ(r.output.rfind(std::string("usage: ") + tool.tool, 0), 0u)
                << tool.tool << " " << arguments << " printed: " << r.output;
            EXPECT_EQ(everything_in(folder), before) << tool.tool << " " << arguments;
        }
    }
}

TEST(VtToolOptions, UnknownOptionIsRefusedBeforeAnyWrite) {
    for (const ToolCase& tool : kTools) {
        const fs::path folder = folder_with_inputs();
        const std::set<std::string> before = everything_in(folder);
        for (const std::string& arguments :
             {std::string("--no-such-option"), std::string(tool.operands) + " --no-such-option", std::string("-x")}) {
            const ProcessResult quiet = run_in(folder, tool, arguments, false);
            EXPECT_EQ(quiet.exit_code, 2) << tool.tool << " " << arguments;
            EXPECT_EQ(quiet.output, "") << tool.tool << " " << arguments << ": the usage goes to stderr";
            EXPECT_EQ(everything_in(folder), before) << tool.tool << " " << arguments;
            const ProcessResult said = run_in(folder, tool, arguments, true);
            EXPECT_NE(said.output.find("unknown option"), std::string::npos) << tool.tool << " " << arguments << ": " << said.output;
            EXPECT_NE(said.output.find(std::string("usage: ") + tool.tool), std::string::npos) << said.output;
        }
    }
}
