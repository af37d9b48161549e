// Every command form run through its handler, and names and messages through
// the window's and the page's readers, on the stage: their reads end where the
// script walk says the unit ends, so the record check (which judges resume
// points by the walk) and the interpreter cannot drift apart.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "script/command_forms.h"
#include "script/stage_fixture.h"
#include "script/vm_fullscreen.h"
#include "script/vm_message.h"
#include "script/vm_script_walk.h"

using namespace vt_test;

namespace {

constexpr u8 kOpcodeCodeError = 0;
constexpr u8 kOpcodeCall = 7;
constexpr u8 kOpcodeElse = 20;
constexpr u8 kOpcodeReturn = 41;

// After every form: the label its jumps and calls go to (right after the form),
// then any follower, the endif an else moves past, and units that show whether
// anything ran on.
constexpr char kAfterTheFollower[] = "\nendif\nlet v[1], 1\nend";
// The script that calls and jumps by number go to, long enough for a label
// of script 1 to lie inside it.
constexpr char kOtherScript[] = "let v[2], 2\nlet v[2], 2\nlet v[2], 2\nlet v[2], 2\nend";

class CommandReads : public StageScene {
protected:
    // The other script lies in the game folder, written once; script 1, the
    // form's, is lent from memory, so a run writes no file.
    void SetUp() override {
        StageScene::SetUp();
        write_content({{2, kOtherScript}});
    }

    // Runs the form's command alone, as the interpreter runs a unit at the start
    // of script 1, until its handler returns or first steps a frame (a wait);
    // where its reads ended: the program counter, which a jump or a call with
    // a label moves to the label right after the form. A follower (a line of
    // source) stands after that label, before the units after the form.
    u32 reads_end_of(const std::string& form, const std::string& follower = "") {
        gfx_clear_all_sprites();
        vm_reset_game();
        g_interp_stopped = 0;
        script_1_ = assemble(form + "\nx:\n" + follower + kAfterTheFollower);
        use_script(script_1_);
        g_game_state.game_vars[1] = 2;  // "if v[1] == 2" holds: the if reads on
        add_a_choice();                 // the choice command has one to offer
        const u8 opcode = g_script_code[1];
        if (opcode == kOpcodeReturn) return_to_the_forms_end();
        testing::internal::CaptureStdout();
        {
            StopAtFirstFrame stop;
            try {
                g_game_state.pc = 4;
                g_opcode_table[opcode].handler();
            } catch (const VmThreadExit&) {
            }
        }
        printed_ = testing::internal::GetCapturedStdout();
        return g_game_state.pc;
    }

    // Runs the name or message at the start of script 1 as the interpreter
    // hands it to the window's display or, on a page, to the page's, until it
    // waits; where its reads ended.
    u32 text_reads_end_of(const std::string& unit, VmTextReader reader) {
        write_content({{1, unit + "\nend"}});
        gfx_clear_all_sprites();
        vm_reset_game();
        g_interp_stopped = 0;
        script_1_.assign(g_script_code, g_script_code + g_script_size);
        const bool page = reader == VmTextReader::page;
        const bool message = g_script_code[0] == TOKEN_MESSAGE_TEXT;
        g_game_state.fs_mode = page ? 1 : 0;
        testing::internal::CaptureStdout();
        {
            StopAtFirstFrame stop;
            try {
                g_game_state.pc = 4;
                if (page) vm_show_fullscreen_text(message ? 1 : 0);
                else if (message) vm_show_message();
                else vm_show_name();
            } catch (const VmThreadExit&) {
            }
        }
        printed_ = testing::internal::GetCapturedStdout();
        return g_game_state.pc;
    }

    u32 walk_end() const { return vm_unit_end(script_1_.data(), static_cast<u32>(script_1_.size()), 0); }

    // The form's handler runs on and its reads end where the walk ends its unit.
    void expect_reads_to_the_walks_end(const std::string& form, const std::string& follower = "") {
        const u32 end = reads_end_of(form, follower);
        const u32 expected = walk_end();
        ASSERT_NE(expected, 0u);
        EXPECT_EQ(g_interp_stopped, 0) << printed_;
        if (g_game_state.script_no == 2 && g_game_state.pc == 0) {
            // By number alone to the other script's start: a call returns
            // right after its operand; a jump's operand is read as the
            // labelled form's first, checked there.
            if (script_1_[1] == kOpcodeCall) {
                EXPECT_EQ(g_game_state.call_pc[0], expected);
            }
            return;
        }
        EXPECT_EQ(end, expected);
    }

    std::string printed_;
    std::vector<u8> script_1_;

private:
    void add_a_choice() {
        g_game_state.choice_count = 1;
        std::strcpy(g_game_state.choice_text[0], "\x82\xa0");
        g_game_state.choice_target[0] = walk_end();
    }
    // A return goes back to the unit after its own (it reads nothing).
    void return_to_the_forms_end() {
        g_game_state.call_script[0] = 1;
        g_game_state.call_pc[0] = walk_end();
        g_game_state.call_depth = 1;
    }
};

TEST_F(CommandReads, EveryOperandFormReadsToTheEndTheWalkGives) {
    for (const char* form : kCommandForms) {
        SCOPED_TRACE(form);
        expect_reads_to_the_walks_end(form);
    }
}

// A token of each kind an optional operand starts with, standing right after
// a form: the handler reads it where the command's shape has a part for it
// (the walk then reads it too) and leaves it where the shape has none, so a
// part missing from the shape, or one the handler does not read, shows.
std::vector<std::string> followers_of(const std::string& form) {
    // A label to right after itself, so that a call or jump that reads it
    // goes on where its reads ended.
    const u32 past_the_label = static_cast<u32>(assemble(form + "\nx:").size()) + 4;
    char label[64];
    std::snprintf(label, sizeof label, "bytes AC %02X %02X %02X", past_the_label & 0xFF, (past_the_label >> 8) & 0xFF,
                  past_the_label >> 16);
    return {"", "bytes AD 00 07 00", "bytes A1 00 C9 00", label};
}

TEST_F(CommandReads, EveryFormOfEachShapeReadsToTheEndTheWalkGivesWhateverFollows) {
    for (const CommandEntry& entry : g_opcode_table) {
        // The code error stops the script and an else moves on past the endif:
        // both read only their token (see the test below).
        if (entry.opcode == kOpcodeCodeError || entry.opcode == kOpcodeElse) continue;
        const std::vector<std::string> forms = forms_of_shape(entry);
        ASSERT_FALSE(forms.empty()) << entry.name << ": a shape without a form";
        for (const std::string& form : forms) {
            for (const std::string& follower : followers_of(form)) {
                SCOPED_TRACE(form + (follower.empty() ? "" : ", then " + follower));
                expect_reads_to_the_walks_end(form, follower);
            }
        }
    }
}

TEST_F(CommandReads, EveryCommandWithoutOperandsReadsOnlyItsToken) {
    for (const CommandEntry& entry : g_opcode_table) {
        if (entry.operands[0] != 0) continue;
        SCOPED_TRACE(entry.name);
        const u32 end = reads_end_of(entry.name);
        ASSERT_EQ(walk_end(), 4u);
        if (entry.opcode == kOpcodeCodeError) {
            EXPECT_EQ(g_interp_stopped, 1) << "the code error stops the script";
            EXPECT_EQ(end, 4u);
            continue;
        }
        EXPECT_EQ(g_interp_stopped, 0) << printed_;
        // An else moves on past the endif that follows it.
        EXPECT_EQ(end, entry.opcode == kOpcodeElse ? 8u : 4u);
    }
}

// Each end byte at an even offset of the text (where both readers look) and at
// an odd one (inside a character, where neither does), in a name and in a
// message, each read by both readers.
TEST_F(CommandReads, NamesAndMessagesReadToTheEndTheWalkGivesTheirReader) {
    const char* const units[] = {
        "bytes A8 00 00 00  A9 B1 82 A0  A9 00 00 00", "bytes A8 00 00 00  AB B1 82 A0  A9 00 00 00",
        "bytes A8 00 00 00  82 A9 82 AB  A9 00 00 00", "bytes AA 00 02 00  A9 B1 82 A0  AB 00 00 00",
        "bytes AA 00 02 00  AB B1 82 A0  AB 00 00 00", "bytes AA 00 02 00  82 A9 82 AB  AB 00 00 00",
        "name \"あい\"", "msg 2 \"あ\"",
    };
    for (const char* unit : units) {
        for (const VmTextReader reader : {VmTextReader::window, VmTextReader::page}) {
            SCOPED_TRACE(std::string(unit) + (reader == VmTextReader::page ? ", on a page" : ", in the window"));
            const u32 end = text_reads_end_of(unit, reader);
            EXPECT_EQ(g_interp_stopped, 0) << printed_;
            const u32 size = static_cast<u32>(script_1_.size());
            EXPECT_EQ(end, vm_unit_end_read_by(script_1_.data(), size, 0, reader));
            // The game can go on from there: a unit start of the walk.
            const std::vector<u32> starts = vm_unit_starts(script_1_.data(), size);
            EXPECT_NE(std::find(starts.begin(), starts.end(), end), starts.end()) << "read on at " << end;
        }
    }
}

}  // namespace
