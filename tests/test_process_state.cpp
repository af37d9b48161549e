// The program's process-wide state: every writable variable of the game's
// library is put back by a subsystem's reset or named as kept for the whole
// process with its reason; the resets give a fresh process's values; and the
// tests' listener fails a test that leaves the window's Close item greyed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_display_mode.h"
#include "app/app_main.h"
#include "app/app_run_state.h"
#include "app/app_system_file.h"
#include "gfx/gfx_device.h"
#include "gfx/gfx_sprites.h"
#include "input/inp_keys.h"
#include "plat_window.h"
#include "script/vm_game_state.h"
#include "script/vm_interp.h"
#include "support/run_process.h"
#include "ui/ui_gallery.h"
#include "ui/ui_music_room.h"
#include "ui/ui_title.h"

namespace {

struct LibraryVariable {
    std::string object;  // the object file that defines it
    std::string name;    // demangled, "(anonymous namespace)::" left out
};

std::string without_anonymous_namespaces(std::string name) {
    const std::string anonymous = "(anonymous namespace)::";
    for (size_t at; (at = name.find(anonymous)) != std::string::npos;) name.erase(at, anonymous.size());
    return name;
}

bool writable_section(const std::string& section) {
    const bool data = section.rfind(".data", 0) == 0 || section.rfind(".bss", 0) == 0 ||
                      section.rfind(".tdata", 0) == 0 || section.rfind(".tbss", 0) == 0;
    return data && section.rfind(".data.rel.ro", 0) != 0;
}

// One line of `objdump -t`: "address flags section<TAB>size name".
void read_symbol_line(const std::string& line, const std::string& object, std::vector<LibraryVariable>& out) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || tab < 17) return;
    const std::string flags = line.substr(17, 7);
    if (flags.find('O') == std::string::npos) return;  // objects only
    std::istringstream head(line.substr(24, tab - 24));
    std::string section;
    head >> section;
    if (!writable_section(section)) return;
    std::string rest = line.substr(tab + 1);
    const size_t space = rest.find(' ');
    if (space == std::string::npos) return;
    std::string name = rest.substr(space + 1);
    if (name.rfind(".hidden ", 0) == 0) name.erase(0, 8);
    // The personality routine's reference, a static's guard (it goes with its
    // static) and the address sanitizer's one-definition markers (one byte a
    // global, never ours to set).
    if (name.rfind("DW.ref.", 0) == 0 || name.rfind("guard variable for ", 0) == 0 ||
        name.rfind("__odr_asan.", 0) == 0)
        return;
    out.push_back({object, without_anonymous_namespaces(name)});
}

// The writable variables the game's library defines, from its symbol table.
std::vector<LibraryVariable> library_variables(std::string& error) {
    std::vector<LibraryVariable> variables;
    const std::string command = "objdump -t -C " + shell_quote(VT_GAME_LIBRARY) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        error = "objdump could not be started";
        return variables;
    }
    std::string object;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        if (size_t at = line.find(":     file format"); at != std::string::npos) object = line.substr(0, at);
        else read_symbol_line(line, object, variables);
    }
    if (pclose(pipe) != 0) error = "objdump failed on " + std::string(VT_GAME_LIBRARY);
    return variables;
}

TEST(ProcessState, EveryWritableVariableIsResetOrKeptForTheProcessWithItsReason) {
    std::set<std::string> covered;
    for (const SubsystemState& subsystem : app_subsystem_states()) {
        for (const char* name : subsystem.reset_names) covered.insert(name);
        for (const ProcessStateEntry& kept : subsystem.process_names) {
            EXPECT_TRUE(kept.why != nullptr && std::strlen(kept.why) > 0)
                << kept.name << " (" << subsystem.subsystem << ") is kept for the process with no reason";
            covered.insert(kept.name);
        }
    }
    std::string error;
    const std::vector<LibraryVariable> variables = library_variables(error);
    ASSERT_TRUE(error.empty()) << error;
    // The library's own: the symbol table was read (a reading that finds nothing checks nothing).
    ASSERT_GT(variables.size(), 100u);
    for (const LibraryVariable& variable : variables)
        EXPECT_TRUE(covered.count(variable.name) == 1)
            << variable.name << " (" << variable.object << ") is put back by no subsystem's reset and named in "
            << "no list of the process's state: a test would start from what an earlier one left in it";
}

// One variable with a value no fresh process holds, and how it looks fresh.
struct ResetCase {
    const char* variable;
    std::function<void()> dirty;
    std::function<bool()> is_fresh;
};

TEST(ProcessState, TheResetsGiveTheValuesAFreshProcessHolds) {
    const ResetCase cases[] = {
        {"g_game_state.game_vars", [] { g_game_state.game_vars[1] = 2; }, [] { return g_game_state.game_vars[1] == 0; }},
        {"g_logo_shown", [] { g_logo_shown = 1; }, [] { return g_logo_shown == 0; }},
        {"g_title_item_counts", [] { g_title_item_counts[0] = 12; },
         [] { return g_title_item_counts[0] == 2 && g_title_item_counts[1] == 3; }},
        {"g_title_selection", [] { g_title_selection[1] = 4; },
         [] { return g_title_selection[0] == -1 && g_title_selection[1] == -1; }},
        {"g_gallery_cursor_x", [] { g_gallery_cursor_x = 3; }, [] { return g_gallery_cursor_x == -1; }},
        {"g_music_room_hover", [] { g_music_room_hover = 1; }, [] { return g_music_room_hover == -1; }},
        {"g_windowed", [] { g_windowed = 0; }, [] { return g_windowed == 1; }},
        {"g_device_type", [] { g_device_type = PLAT_DEVTYPE_HAL + 1; }, [] { return g_device_type == PLAT_DEVTYPE_HAL; }},
        {"g_picture_texture_format", [] { g_picture_texture_format = PLAT_FMT_A4R4G4B4; },
         [] { return g_picture_texture_format == PLAT_FMT_A8R8G8B8; }},
        {"g_sprites", [] { g_sprites[7].w = 33; }, [] { return g_sprites[7].w == 0; }},
        {"g_key_state", [] { g_key_state[28] = 0x80; }, [] { return g_key_state[28] == 0; }},
        {"g_config_record", [] { g_config_record.movie_mode = 3; }, [] { return g_config_record.movie_mode == 0; }},
        {"g_timer_period", [] { g_timer_period = 1; }, [] { return g_timer_period == 0xFFFFFFFFu; }},
    };
    for (const ResetCase& c : cases) c.dirty();
    app_reset_all_run_state();
    for (const ResetCase& c : cases) EXPECT_TRUE(c.is_fresh()) << c.variable << " was not put back";
}

// Run only as the child of the test below: it leaves Close greyed and nothing else.
TEST(DISABLED_ListenerChild, LeavesCloseGreyed) { plat_window_enable_close(false); }

TEST(ProcessState, TheListenerFailsATestThatLeavesCloseGreyed) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const ProcessResult run = run_process(
        "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX -u GTEST_FILTER " + shell_quote(self) +
            " --gtest_also_run_disabled_tests --gtest_filter=DISABLED_ListenerChild.LeavesCloseGreyed",
        true);
    EXPECT_NE(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("the test left the window's Close item greyed"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[  FAILED  ] DISABLED_ListenerChild.LeavesCloseGreyed"), std::string::npos)
        << run.output;
}

}  // namespace
