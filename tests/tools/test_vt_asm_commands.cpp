// vt_asm --commands: every command of the opcode table, with its operands named.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "script/vm_command_table.h"
#include "support/run_process.h"
#include "vt_asm_commands.h"

namespace {

bool is_nop(const CommandEntry& entry) { return std::strncmp(entry.name, "nop_", 4) == 0; }

// The words a shape takes: one per operand letter but the call target and the
// voice, whose forms are fixed.
size_t words_taken(const char* shape) {
    size_t n = 0;
    for (const char* p = shape; *p != '\0'; ++p)
        if (std::strchr("+cr", *p) == nullptr) ++n;
    return n;
}

size_t word_count(const char* words) {
    std::istringstream in(words);
    size_t n = 0;
    for (std::string w; in >> w;) ++n;
    return n;
}

// The list's line of a command: its opcode, then its name.
std::string line_of(const std::string& list, const CommandEntry& entry) {
    char head[64];
    std::snprintf(head, sizeof head, "\n%3d %s ", entry.opcode, entry.name);
    const size_t at = list.find(head);
    if (at == std::string::npos) return "";
    return list.substr(at + 1, list.find('\n', at + 1) - at - 1);
}

}  // namespace

// A command added to the table, or one whose operands change, without its words
// here would be listed wrongly: each shape letter must have its word.
TEST(VtAsmCommands, EveryCommandIsListedWithAWordPerOperand) {
    const std::string list = vt_command_list();
    for (const CommandEntry& entry : g_opcode_table) {
        if (is_nop(entry)) {
            EXPECT_NE(list.find(std::string(" ") + entry.name), std::string::npos) << entry.name;
            continue;
        }
        const CommandHelp* help = vt_command_help(entry.name);
        ASSERT_NE(help, nullptr) << entry.name << " has no line in the command list";
        EXPECT_EQ(word_count(help->operand_words), words_taken(entry.operands))
            << entry.name << ": words '" << help->operand_words << "' for operands '" << entry.operands << "'";
        const std::string line = line_of(list, entry);
        ASSERT_FALSE(line.empty()) << entry.name;
        std::istringstream words(help->operand_words);
        for (std::string w; words >> w;) EXPECT_NE(line.find(w), std::string::npos) << line;
        EXPECT_NE(line.find(help->effect), std::string::npos) << line;
    }
}

TEST(VtAsmCommands, ListNamesNoCommandTheTableLacks) {
    for (const char* name : {"bg", "let", "slideshow"}) EXPECT_NE(vt_command_help(name), nullptr) << name;
    EXPECT_EQ(vt_command_help("nop_2"), nullptr);
    EXPECT_EQ(vt_command_help("background"), nullptr);
}

TEST(VtAsmCommands, OperandsAreWrittenAsTheAssemblerReadsThem) {
    struct Case {
        const char* shape;
        const char* words;
        const char* written;
    } cases[] = {
        {"", "", ""},
        {"v" "s+o", "PICTURE TRANSITION MS", "PICTURE [, sel TRANSITION [, MS]]"},
        {"s+o", "TRANSITION MS", "[sel TRANSITION [, MS]]"},
        {"so", "COVER MS", "[sel COVER] [, MS]"},
        {"vo+o", "KIND COUNT LENGTH", "KIND [, COUNT [, LENGTH]]"},
        {"vtl", "@LABEL TEXT LABEL", "@LABEL, \"TEXT\" [, @LABEL]"},
        {"xv", "VARIABLE VALUE", "VARIABLE, VALUE"},
        {"c", "", "@LABEL | SCRIPT [, @LABEL]"},
        {"r", "", "[row SPEAKER,] VOICE"},
        {"vvs", "EFFECT MS LOOP", "EFFECT, MS [, sel LOOP]"},
    };
    for (const Case& c : cases) EXPECT_EQ(vt_command_operands(c.shape, c.words), c.written) << c.shape;
}

TEST(VtAsmCommands, ToolPrintsTheList) {
    const ProcessResult r = run_process(VT_BINARY_DIR "/vt_asm --commands");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, vt_command_list());
    EXPECT_NE(r.output.find("\n  5 bg PICTURE [, sel TRANSITION [, MS]]"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("bg 1001 shows VIS01001"), std::string::npos);
}
