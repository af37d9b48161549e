// Calls, returns, jumps, conditionals, waits and the end of the game.
#include "script/vm_test_support.h"
#include "input/inp_keys.h"
#include "script/vm_message.h"
#include "script/vm_operand.h"

using namespace vt_test;

namespace {

// Starts a game at script 1 of the given set and runs it to its end command.
void run_game(const std::map<int, std::string>& sources) {
    write_scripts(sources);
    StopAtFirstFrame stop;
    vm_reset_game();
    // The flag is cleared on both sides of the run so none carries into the next case.
    g_return_to_title = 0;
    vm_run_units();
    g_return_to_title = 0;
}

std::string run_game_to_fatal(const std::map<int, std::string>& sources) {
    write_scripts(sources);
    return run_to_fatal([] {
        vm_reset_game();
        g_return_to_title = 0;
        vm_run_units();
    });
}

}  // namespace

TEST(VmFlow, EveryConditionalForm) {
    struct Case {
        const char* body;
        int expected;  // v[1] at the end
    } cases[] = {
        {"if 1\nlet v[1], 1\nendif\nadd v[1], 10", 11},
        {"if 0\nlet v[1], 1\nendif\nadd v[1], 10", 10},
        {"if 1\nlet v[1], 1\nelse\nlet v[1], 2\nendif\nadd v[1], 10", 11},
        {"if 0\nlet v[1], 1\nelse\nlet v[1], 2\nendif\nadd v[1], 10", 12},
        {"if 2 > 1 && 0\nlet v[1], 1\nelse\nlet v[1], 2\nendif", 2},
        {"if 0\nlet v[1], 1\nelse\nlet v[1], 2\nelse\nlet v[1], 3\nendif", 2},  // the then-skip stops at the first else
        {"endif\nlet v[1], 4", 4},  // endif alone does nothing
        {"if 0\nmsg 5 \"\xe3\x81\x82\"\nlet v[1], 1\nendif\nadd v[1], 3", 3},
    };
    for (const Case& c : cases) {
        // v[1] starts at 0 in each case: the second case reads 10, not 21, so vm_reset_game clears
        // the game variables between runs.
        run_game({{1, std::string(c.body) + "\nend"}});
        EXPECT_EQ(g_game_state.game_vars[1], c.expected) << c.body;
    }
}

TEST(VmFlow, CallIntoAnotherScriptAndBack) {
    run_game({
        {1, "let v[1], 1\ncall 3, @3:sub\nadd v[1], 100\nlet v[4], v[2]\nend"},
        {3, "bytes A0 02 00 00\nsub: add v[1], 10\nlet v[2], v[1]\nlet v[3], v[1059]\nreturn"},
    });
    EXPECT_EQ(g_game_state.game_vars[4], 11);   // script 3 ran from its label
    EXPECT_EQ(g_game_state.game_vars[1], 111);  // and returned past the label token
    // Return brings back both the caller's script number and a call depth of 0, so the call stack
    // pops the two together.
    EXPECT_EQ(g_game_state.script_no, 1);
    EXPECT_EQ(g_game_state.call_depth, 0);
}

TEST(VmFlow, CallPushesTheReturnPointAfterTheFirstOperand) {
    write_scripts({{1, "call 3, @3:sub"}, {3, "nop_2\nsub: end"}});
    StopAtFirstFrame stop;
    vm_reset_game();
    g_return_to_title = 0;
    vm_run_units();
    g_return_to_title = 0;
    // Script 3's end is reached inside the call, so the run stops with one return point still
    // pushed.
    EXPECT_EQ(g_game_state.call_depth, 1);
    EXPECT_EQ(g_game_state.call_script[0], 1);
    EXPECT_EQ(g_game_state.call_pc[0], 8u);  // the label token after the number
    EXPECT_EQ(g_game_state.script_no, 3);
    EXPECT_EQ(g_game_state.pc, 8u);
}

TEST(VmFlow, SameScriptCallDoesNotReloadButJumpToItsNumberDoes) {
    // Each check changes the loaded script bytes: only a reload brings back what the file holds.
    write_scripts({{1, "call @sub\nlet v[1], 5\nend\nsub: return"}});
    StopAtFirstFrame stop;
    vm_reset_game();
    g_return_to_title = 0;
    g_script_code[18] = 0x77;  // "let v[1], 5" becomes "let v[1], 0x77"
    vm_run_units();
    EXPECT_EQ(g_game_state.game_vars[1], 0x77);

    write_scripts({{1, "call 1, @sub\nlet v[1], 5\nend\nsub: return"}});
    vm_reset_game();
    g_return_to_title = 0;
    // call 1, @sub has one operand more than call @sub, so the 5 of the let sits four bytes later,
    // at 22 rather than 18.
    g_script_code[22] = 0x66;
    vm_run_units();
    // A call naming the running script keeps the patched bytes, so it did not reload the file.
    EXPECT_EQ(g_game_state.game_vars[1], 0x66);

    write_scripts({{1, "jump 1, @go\ngo: let v[1], 5\nend"}});
    vm_reset_game();
    g_return_to_title = 0;
    g_script_code[22] = 0x55;
    vm_run_units();
    EXPECT_EQ(g_game_state.game_vars[1], 5);  // read again from the file
    g_return_to_title = 0;

    // v[9] guards the loop: the first pass sets it and jumps to script 1 with no label, restarting
    // at position 0; the second pass skips the if, so v[1] is added once, and v[9] survives the
    // jump.
    run_game({{1, "if v[9] == 0\nlet v[9], 1\njump 1\nendif\nadd v[1], 1\nend"}});
    EXPECT_EQ(g_game_state.game_vars[1], 1);  // a jump without a label starts at 0
    EXPECT_EQ(g_game_state.game_vars[9], 1);
}

TEST(VmFlow, JumpAcrossScriptsAndWithinOne) {
    run_game({
        {1, "jump @skip\nlet v[1], 9\nskip: jump 2, @2:there\nend"},
        {2, "let v[2], 9\nthere: let v[3], 7\nend"},
    });
    EXPECT_EQ(g_game_state.game_vars[1], 0);
    EXPECT_EQ(g_game_state.game_vars[2], 0);
    EXPECT_EQ(g_game_state.game_vars[3], 7);
    EXPECT_EQ(g_game_state.script_no, 2);
}

TEST(VmFlow, FaultsStopTheScript) {
    const std::string code_error = "\xe3\x82\xb3\xe3\x83\xbc\xe3\x83\x89\xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc\n";
    // A label that calls itself with no condition recurses until the 128-level limit stops it.
    std::string deep = "down: call @down";
    struct Case {
        std::map<int, std::string> scripts;
        std::string printed;
    } cases[] = {
        {{{1, deep}}, "nests deeper than 128 calls"},
        {{{1, "return"}}, "return at position 4 without a call"},
        {{{1, "if 0\nlet v[1], 1\nend"}}, "no else or endif after position 8"},
        {{{1, "if 1\nelse\nend"}}, "no endif after position 12"},
        {{{1, "jump 1\nbytes AC 00 10 00"}}, "jump target 4096 is outside the script"},
        {{{1, "call 1, @2:x"}, {2, "x: end"}}, "script 1: jump target"},  // the label lies past script 1's end
        {{{1, "jump 5"}}, "script 1: jump at position 0 goes to script 5, which is missing from the content"},
        {{{1, "call 1\nbytes AC FF FF FF"}}, "outside the script"},
        {{{1, "code_error"}}, code_error},
    };
    // Five nop_2 lines put the label x past script 1's length, so call 1, @2:x jumps to an offset
    // outside script 1.
    cases[5].scripts[2] = "nop_2\nnop_2\nnop_2\nnop_2\nnop_2\nx: end";
    for (const Case& c : cases) {
        std::string printed = run_game_to_fatal(c.scripts);
        EXPECT_NE(printed.find(c.printed), std::string::npos) << c.scripts.at(1) << " printed: " << printed;
    }
}

TEST(VmFlow, CallStackHoldsExactly128Levels) {
    // Calls happen while v[1] < 129, that is at v[1] = 1 through 128: 128 calls, the most allowed,
    // and the end is reached with all of them still pushed; a bound of 130 makes a 129th call and
    // the fatal.
    std::string source = "let v[1], 0\ndown: add v[1], 1\nif v[1] < 129\ncall @down\nendif\nend";
    run_game({{1, source}});
    EXPECT_EQ(g_game_state.call_depth, 128);
    EXPECT_EQ(g_game_state.game_vars[1], 129);
    source = "let v[1], 0\ndown: add v[1], 1\nif v[1] < 130\ncall @down\nendif\nend";
    EXPECT_NE(run_game_to_fatal({{1, source}}).find("deeper than 128"), std::string::npos);
}

TEST(VmFlow, WaitDurationsOnTheVirtualClock) {
    struct Case {
        const char* line;
        u32 at_least_ms;
        u32 frames;
    } cases[] = {
        {"wait 5", 17, 1},      {"wait", 500, 30},         {"wait 100", 100, 6},
        {"wait_click 5", 17, 1}, {"wait_click", 500, 30},
    };
    for (const Case& c : cases) {
        std::vector<u8> bytes = assemble(std::string(c.line) + "\nend");
        u32 elapsed = 0, frames = 0;
        run_on_clock_thread([&] {
            app_frame_step();  // the pace of the previous frame
            use_script(bytes, 4);
            u32 start = plat_time_ms();
            u32 first_frame = headless_frame_count();
            g_opcode_table[bytes[1]].handler();
            elapsed = plat_time_ms() - start;
            frames = headless_frame_count() - first_frame;
        });
        release_script();
        EXPECT_GE(elapsed, c.at_least_ms) << c.line;
        EXPECT_EQ(frames, c.frames) << c.line;
        // pc moves past the command's four bytes and, when the line has an operand, four more: 8
        // with one, 4 without.
        EXPECT_EQ(g_game_state.pc, 4u + (std::string(c.line).find(' ') != std::string::npos ? 4u : 0u)) << c.line;
    }
}

TEST(VmFlow, WaitClickStepsNoFrameInSkipModeOrWithCtrl) {
    std::vector<u8> bytes = assemble("wait_click 1000\nend");
    for (int held_ctrl = 0; held_ctrl < 2; ++held_ctrl) {
        u32 frames = 99;
        run_on_clock_thread([&] {
            use_script(bytes, 4);
            // The two passes cover skip mode alone and held Ctrl alone, each with the other off.
            g_skip_mode = held_ctrl != 0 ? 0 : 1;
            g_input_held = held_ctrl != 0 ? INP_CTRL : 0;
            u32 first_frame = headless_frame_count();
            cmd_wait_click();
            frames = headless_frame_count() - first_frame;
            // Both are cleared inside the thread so no later test inherits them.
            g_skip_mode = 0;
            g_input_held = 0;
        });
        release_script();
        EXPECT_EQ(frames, 0u);
        EXPECT_EQ(g_game_state.pc, 8u);
    }
}

TEST(VmFlow, WaitFramesCountsExactly) {
    for (u32 count : {0u, 1u, 5u}) {
        u32 frames = 99;
        run_on_clock_thread([&] {
            u32 first_frame = headless_frame_count();
            // A count of 0 steps no frame at all.
            vm_wait_frames(count);
            frames = headless_frame_count() - first_frame;
        });
        EXPECT_EQ(frames, count);
    }
}

TEST(VmFlow, WaitInputEndsOnANewlyPressedInput) {
    std::vector<u8> bytes = assemble("wait_input\nend");
    HeadlessConfig config;
    std::string error;
    ASSERT_TRUE(headless_parse_journal("12 key down RETURN\n", config.events, error)) << error;
    u32 frames = 0;
    headless_configure(config);
    g_app_active = 1;
    g_quit_requested = 0;
    PlatThread* thread = plat_thread_start([&] {
        plat_set_clock_thread();
        use_script(bytes, 4);
        cmd_wait_input();
        // The frame count is read without a starting mark, so 12 shows the wait ended on the very
        // frame the journal presses Enter.
        frames = headless_frame_count();
    });
    plat_thread_join(thread);
    release_script();
    EXPECT_EQ(frames, 12u);
}
