// The interpreter loop: top-level units, text runs, command ids, the game thread's passes and its fatal stops.
#include <atomic>
#include <chrono>
#include <thread>

#include "script/vm_test_support.h"
#include "script/vm_operand.h"

using namespace vt_test;

namespace {

void run_units_in(std::vector<u8>& bytes) {
    StopAtFirstFrame stop;
    use_script(bytes, 0);
    g_return_to_title = 0;
    vm_run_units();
    g_return_to_title = 0;
    release_script();
}

// As run_units_in, on a clock thread with Ctrl held, so that every message passes in one frame.
void run_units_skipping_messages(std::vector<u8>& bytes) {
    HeadlessConfig config;
    std::string error;
    ASSERT_TRUE(headless_parse_journal("0 key down LCONTROL\n", config.events, error)) << error;
    headless_configure(config);
    g_app_active = 1;
    g_quit_requested = 0;
    PlatThread* thread = plat_thread_start([&] {
        plat_set_clock_thread();
        app_frame_step();  // the press itself would end skipping at the first message
        use_script(bytes, 0);
        g_return_to_title = 0;
        vm_run_units();
        g_return_to_title = 0;
    });
    plat_thread_join(thread);
    release_script();
}

const std::string kCodeError = "\xe3\x82\xb3\xe3\x83\xbc\xe3\x83\x89\xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc\n";

}  // namespace

TEST(VmInterp, NonUnitsAtTheTopLevelArePassedOver) {
    std::vector<u8> bytes = assemble(
        "bytes A1 00 07 00  A2 00 01 00  AC 10 00 00  AD 00 05 00  00 00 00 00  B4 00 00 00  AB 00 00 00  A9 01 02 03\n"
        "add v[1], 3\nend");
    std::memset(&g_game_state, 0, sizeof g_game_state);
    run_units_in(bytes);
    EXPECT_EQ(g_game_state.game_vars[1], 3);
}

TEST(VmInterp, TextRunsOfBothPaddings) {
    // あ is 2 bytes (two NULs follow), あい 4 bytes (the end token follows at once).
    for (const char* source : {"name \"\xe3\x81\x82\"\nmsg 77 \"\xe3\x81\x82\xe3\x81\x84\"\nlet v[1], v[1059]\nend",
                               "name \"\xe3\x81\x82\xe3\x81\x84\"\nmsg 77 \"\xe3\x81\x82\"\nlet v[1], v[1059]\nend",
                               "msg 77 \"\"\nlet v[1], v[1059]\nend"}) {
        std::vector<u8> bytes = assemble(source);
        std::memset(&g_game_state, 0, sizeof g_game_state);
        run_units_skipping_messages(bytes);
        EXPECT_EQ(g_game_state.game_vars[1], 77) << source;
        EXPECT_EQ(g_game_state.message_id, 77) << source;
    }
}

TEST(VmInterp, CommandIdsFillTheNextChoiceSlotOnly) {
    std::vector<u8> bytes = assemble("nop_2 id=77\nend id=99");
    std::memset(&g_game_state, 0, sizeof g_game_state);
    g_game_state.choice_count = 2;
    run_units_in(bytes);
    EXPECT_EQ(g_game_state.choice_id[2], 99);

    std::memset(&g_game_state, 0, sizeof g_game_state);
    g_game_state.choice_count = kChoiceSlots;
    run_units_in(bytes);
    for (u16 id : g_game_state.choice_id) EXPECT_EQ(id, 0);
    for (u8 b : g_game_state.saved_time) EXPECT_EQ(b, 0);
}

TEST(VmInterp, NoOperationCodesAndTheEndifMarkerDoNothing) {
    std::string source;
    for (const CommandEntry& entry : g_opcode_table)
        if (std::string(entry.name).rfind("nop_", 0) == 0 || std::string(entry.name) == "endif") source += std::string(entry.name) + "\n";
    source += "let v[1], 1\nend";
    std::vector<u8> bytes = assemble(source);
    std::memset(&g_game_state, 0, sizeof g_game_state);
    run_units_in(bytes);
    EXPECT_EQ(g_game_state.game_vars[1], 1);
    EXPECT_EQ(g_game_state.pc, bytes.size());
}

TEST(VmInterp, TableHoldsEveryOpcodeOnceWithItsAliases) {
    int nops = 0;
    for (size_t i = 0; i < g_opcode_table.size(); ++i) {
        EXPECT_EQ(g_opcode_table[i].opcode, i);
        ASSERT_NE(g_opcode_table[i].handler, nullptr);
        if (std::string(g_opcode_table[i].name) == "nop_" + std::to_string(i)) ++nops;
    }
    EXPECT_EQ(nops, 41);
    EXPECT_EQ(g_opcode_table[87].handler, g_opcode_table[81].handler);
    EXPECT_EQ(g_opcode_table[88].handler, g_opcode_table[79].handler);
    EXPECT_EQ(g_opcode_table[89].handler, g_opcode_table[80].handler);
    EXPECT_EQ(vt_opcode_by_name("let"), 47);
    EXPECT_EQ(vt_opcode_by_name("char3_hide_b"), 89);
    EXPECT_EQ(vt_opcode_by_name("slideshow"), 138);
}

TEST(VmInterp, StandInsReadTheirOperandsSoTheScriptStaysInStep) {
    // Each command is followed by a marker; reaching "end" with v[1] set shows every operand was read.
    // The staging commands step frames; their operands are checked on a stage (test_cmd_stage_operands.cpp).
    const char* lines[] = {
        "set_voice row 2, 15", "set_voice 15", "choice_add @x, \"\xe3\x81\x82\"", "choice_add 0, \"\xe3\x81\x82\", @x",
        "se1 3", "se1 3, sel 1", "se0_fadein 3, 100, sel 1", "bgm_fadein 2", "bgm_fadein 2, 100",
        "bgm_stop", "lipsync 1, 0, 1", "lipsync 1, 0, 1, 100", "fs_newline", "fs_newline 2", "fs_wait 3",
        "store_text \"\xe3\x81\x82\xe3\x81\x84\"",
    };
    for (const char* line : lines) {
        std::vector<u8> bytes = assemble(std::string(line) + "\nlet v[1], 1\nend\nx:");
        std::memset(&g_game_state, 0, sizeof g_game_state);
        run_units_in(bytes);
        EXPECT_EQ(g_game_state.game_vars[1], 1) << line;
    }
}

TEST(VmInterp, FatalStops) {
    struct Case {
        std::string source;
        std::string printed;
    } cases[] = {
        {"let v[1], 1", "position 12 is outside the script (12 bytes)"},
        {"op 0", kCodeError},
        {"code_error", kCodeError},
        {"op 139", kCodeError},
        {"op 255", kCodeError},
        {"bytes A0", "position 0 is outside the script (1 bytes)"},
    };
    for (const Case& c : cases) {
        std::vector<u8> bytes = assemble(c.source);
        std::string printed = run_to_fatal([&] {
            std::memset(&g_game_state, 0, sizeof g_game_state);
            use_script(bytes, 0);
            vm_run_units();
        });
        release_script();
        EXPECT_NE(printed.find(c.printed), std::string::npos) << c.source << " printed: " << printed;
    }
    write_scripts({{1, "end"}});
    std::string printed = run_to_fatal([] {
        vm_reset_game_at(42);
        vm_run_units();
    });
    EXPECT_NE(printed.find("script 42: the script entry is missing from the content"), std::string::npos) << printed;
    // A stop holds its own game only: a new game runs on.
    EXPECT_EQ(g_interp_stopped, 1);
    vm_reset_game();
    EXPECT_EQ(g_interp_stopped, 0);
    vm_free_script();
}

// Scripts that loop for ever without a wait step no frame; a quit confirmed
// while one runs must still end the game thread (the window thread waits for
// it), or the program could not be closed.
TEST(VmInterp, AConfirmedQuitEndsAScriptThatNeverWaits) {
    struct Case {
        const char* name;
        std::map<int, std::string> scripts;
    } cases[] = {
        {"a jump to itself", {{1, "top: jump @top"}}},
        {"a counting loop", {{1, "top: add v[1], 1\njump @top"}}},
        {"two scripts jumping to each other", {{1, "jump 2"}, {2, "jump 1"}}},
    };
    for (const Case& c : cases) {
        write_scripts(c.scripts);
        std::atomic<bool> ended{false};
        bool stopped_by_quit = false;
        g_app_active = 1;
        g_quit_requested = 1;
        PlatThread* thread = plat_thread_start([&] {
            plat_set_clock_thread();
            try {
                vm_reset_game();
                vm_run_units();
            } catch (const VmThreadExit&) {
                stopped_by_quit = true;
            }
            ended = true;
        });
        for (int waited_ms = 0; !ended.load() && waited_ms < 20000; ++waited_ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!ended.load()) {
            std::fprintf(stderr, "%s: the game thread never ended\n", c.name);
            std::abort();  // the thread cannot be stopped from here
        }
        plat_thread_join(thread);
        g_quit_requested = 0;
        vm_free_script();
        EXPECT_TRUE(stopped_by_quit) << c.name;
    }
    plat_set_game_folder("");
}

TEST(VmInterp, VariableMapReachesTheEngineWords) {
    std::memset(&g_game_state, 0, sizeof g_game_state);
    g_game_state.voice_no = 31;
    g_game_state.message_id = 4321;
    g_game_state.glyph_count = 17;
    g_game_state.restore_pc = 0x00052468;
    g_game_state.voice_counter[3] = 12;
    EXPECT_EQ(vm_game_word_get(1024), 31);
    EXPECT_EQ(vm_game_word_get(1059), 4321);
    EXPECT_EQ(vm_game_word_get(1060), 17);
    EXPECT_EQ(vm_game_word_get(1069), 0x2468);
    EXPECT_EQ(vm_game_word_get(1070), 0x0005);
    EXPECT_EQ(vm_game_word_get(1028), 12);
    vm_game_word_set(1070, 1);
    EXPECT_EQ(g_game_state.restore_pc, 0x00012468u);
    vm_game_word_set(1722, -1);  // the last word of the record
    const u8* record = reinterpret_cast<const u8*>(&g_game_state);
    EXPECT_EQ(record[sizeof(GameState) - 2], 0xFF);
    EXPECT_EQ(record[sizeof(GameState) - 1], 0xFF);
}

TEST(VmInterp, LogoOnTheFirstPassAndEachReturnToTheTitleResetsTheGame) {
    // Every pass counts itself in a system variable, which a new game does not reset.
    // The folder holds no pictures: each showing of the logo and of the title
    // reports its missing first picture once. Enter, with the pointer on "new
    // game", is pressed every 20 frames.
    write_scripts({{1, "add s[0], 1\nlet s[1], v[3]\nadd v[3], 1\nend"}});
    std::string journal = "1 move 320 350\n";
    for (int frame = 20; frame < 2000; frame += 20)
        journal += std::to_string(frame) + " key down RETURN\n" + std::to_string(frame + 1) + " key up RETURN\n";
    std::vector<HeadlessEvent> events;
    std::string error;
    ASSERT_TRUE(headless_parse_journal(journal, events, error)) << error;
    run_program(2000, events);
    int logo_boxes = 0, title_boxes = 0;
    for (const HeadlessMessageBox& box : headless_message_boxes()) {
        logo_boxes += box.text.find("VIS30010") != std::string::npos;
        title_boxes += box.text.find("VIS30005") != std::string::npos;
    }
    s16 passes = g_system_record.system_vars[0];
    g_system_record.system_vars[0] = 0;
    EXPECT_EQ(g_logo_shown, 1);
    EXPECT_EQ(logo_boxes, 1);
    EXPECT_GE(passes, 3);
    EXPECT_EQ(title_boxes, passes + 1) << "a title before every pass, and the one the run ended in";
    EXPECT_EQ(g_system_record.system_vars[1], 0);  // v[3] was 0 at the start of every pass
}
