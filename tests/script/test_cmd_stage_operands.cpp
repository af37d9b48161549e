// The staging commands read exactly their operands, the transition tail reader's
// rules, and the plates.
#include "gfx/gfx_sprites.h"
#include "script/stage_fixture.h"
#include "script/vm_operand.h"
#include "script/vm_plates.h"
#include "script/vm_transition.h"

using namespace vt_test;

namespace {

// Reuses StageScene unchanged and runs the staging commands on its stage.
class StageOperands : public StageScene {};

TEST_F(StageOperands, EveryStagingCommandReadsItsOperandsSoTheScriptStaysInStep) {
    // Each command is followed by a marker; reaching "end" with v[1] set shows every operand was read.
    const char* lines[] = {
        "bg 5", "bg 5, sel 200", "bg 5, sel 200, 300", "bg_noplates 5, sel 207, 20", "black",
        "char1 5", "char2 5, sel 200", "char3 5, sel 200, 40", "char1_at 5, 10, 20, sel 201", "char2_at 5, 1, 2",
        "char1_hide", "char2_hide sel 200", "char3_hide_b sel 200, 20", "chars_hide sel 200, 40", "chars_hide",
        "chars 1, 2, 3", "chars 1, 2, 3, sel 200, 20", "char1_w384 1, 0, 1, sel 200, 17", "char3_w512 1, 0, 0",
        "char1_w640 1, 1", "chars_w384 1, 0, 2, 0, 3, 0, 1", "chars_w512 1, 0, 2, 0, 3, 0, 0, sel 200",
        "char1_xy384 1, 0, 10, 20, 1", "char2_xy512 1, 0, 10, 20, 0", "char1_xy640 1, 10, 20, 1, sel 200",
        "screen_effect 221", "screen_effect 221, 3", "screen_effect 221, 3, 50", "screen_effect 222, 1, 2",
        "screen_effect 223, 1", "screen_effect 224, 3, 40", "screen_effect 10", "scene_clear", "scene_clear sel 201",
        "scene_clear sel 201, 300", "scene_clear 300", "scene_clear sel 230, 40", "fade_in", "fade_in 40",
        "fade_out 200", "filter_grey", "filter_none", "plate_grid 1, 2", "plate_fixed 9", "plate1_clear 2",
        "plate2_clear 1",
    };
    for (const char* line : lines) {
        run_game(std::string(line) + "\nlet v[1], 1");
        EXPECT_EQ(g_game_state.game_vars[1], 1) << line;
    }
}

// Defaults are effect 0 and 300 ms. Each part adds bytes: the token ends at 4, sel 200 at 8, a
// duration at 12, and the expression 10 * 3 at 20. A duration under one frame, such as 5 or 0,
// becomes 17 ms, and -1 is read as 65535. A bare 500 is left unread, with pc at 4.
TEST_F(StageOperands, TransitionTail) {
    struct Case {
        const char* operands;  // after a command without operands of its own
        u16 effect;
        int ms;
        u32 end_pc;  // where the reader leaves the program counter
    } cases[] = {
        {"", 0, 300, 4},
        {"sel 200", 200, 300, 8},
        {"sel 201, 1000", 201, 1000, 12},
        {"sel 200, 5", 200, 17, 12},     // raised to one frame
        {"sel 200, -1", 200, 65535, 12}, // unsigned
        {"sel 200, 0", 200, 17, 12},
        {"sel 207, 10 * 3", 207, 30, 20},
        {"500", 0, 300, 4},  // a duration without a selector is not read
    };
    for (const Case& c : cases) {
        // chars_hide reads nothing of its own, so the tail reader starts right after its token,
        // and the end unit follows the tail.
        std::vector<u8> bytes = assemble(std::string("chars_hide ") + c.operands + "\nend");
        use_script(bytes, 4);
        // The reader is called directly rather than through the handler, so only its own reads
        // move the program counter.
        VmTransition tail = vm_read_transition_tail();
        EXPECT_EQ(tail.effect, c.effect) << c.operands;
        EXPECT_EQ(tail.ms, c.ms) << c.operands;
        EXPECT_EQ(g_game_state.pc, c.end_pc) << c.operands;
        // Each case assembles new bytes, so the script is released before the next use_script.
        release_script();
    }
}

// Every shown pair puts plate sprite 602 at 18, 20 in a 97 × 87 frame. Only the sheet and the
// source corner depend on the pair, and a pair outside the table clears the sprite.
TEST_F(StageOperands, GridPlates) {
    struct Case {
        const char* operands;
        bool shown;
        int sheet, src_x, src_y;
    } cases[] = {
        {"7, 11", true, 5, 0, 0},     {"7, 17", true, 5, 582, 0},   {"8, 15", true, 6, 0, 0},
        {"8, 14", true, 5, 582, 348}, {"9, 12", true, 6, 0, 348}, {"263, 11", true, 5, 0, 0},  // bytes: 263 is 7
        {"7, 10", false, 0, 0, 0},    {"9, 13", false, 0, 0, 0},    {"8, 0", false, 0, 0, 0},
        {"10, 1", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        gfx_set_sprite(602, 1, 1, 1, 1, 9, 9, 9);  // a plate already shown is replaced or cleared
        run_game(std::string("plate_grid ") + c.operands);
        const Sprite& s = g_sprites[602];
        ASSERT_EQ(s.active, c.shown ? 1 : 0) << c.operands;
        if (!c.shown) continue;
        EXPECT_EQ(s.picture_slot, c.sheet) << c.operands;
        EXPECT_EQ(s.src_x, c.src_x) << c.operands;
        EXPECT_EQ(s.src_y, c.src_y) << c.operands;
        EXPECT_EQ(s.x, 18);
        EXPECT_EQ(s.y, 20);
        EXPECT_EQ(s.w, 97);
        EXPECT_EQ(s.h, 87);
    }
    // The recorded pair keeps the operands' low bytes: 263 gives 7, and 300 gives 300 − 256 = 44.
    run_game("plate_grid 263, 300");
    EXPECT_EQ(g_game_state.grid_plate[0], 7);
    EXPECT_EQ(g_game_state.grid_plate[1], 44);
}

// The fixed plate, sprite 601, always lands at 467, 20 with size 165 × 65. Numbers not in the
// table clear it, including neighbours of shown numbers such as 237 and 1022.
TEST_F(StageOperands, FixedPlates) {
    struct Case {
        int number;
        bool shown;
        int sheet, src_x, src_y;
    } cases[] = {
        {280, true, 7, 495, 325}, {300, true, 7, 0, 0},     {338, true, 7, 165, 0},   {1021, true, 7, 495, 260},
        {353, true, 7, 165, 390}, {352, true, 6, 40, 447},  {303, true, 6, 535, 447}, {238, true, 7, 0, 260},
        {237, false, 0, 0, 0},    {340, false, 0, 0, 0},    {346, false, 0, 0, 0},    {354, false, 0, 0, 0},
        {1020, false, 0, 0, 0},   {1022, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        gfx_set_sprite(601, 1, 1, 1, 1, 9, 9, 9);
        // Called directly rather than through plate_fixed, which, as the next test shows, draws
        // plate 280 whatever its operand.
        vm_draw_plate(c.number);
        const Sprite& s = g_sprites[601];
        ASSERT_EQ(s.active, c.shown ? 1 : 0) << c.number;
        if (!c.shown) continue;
        EXPECT_EQ(s.picture_slot, c.sheet) << c.number;
        EXPECT_EQ(s.src_x, c.src_x) << c.number;
        EXPECT_EQ(s.src_y, c.src_y) << c.number;
        EXPECT_EQ(s.x, 467);
        EXPECT_EQ(s.y, 20);
        EXPECT_EQ(s.w, 165);
        EXPECT_EQ(s.h, 65);
    }
}

TEST_F(StageOperands, PlateCommands) {
    // 53 always draws plate 280 and consumes its operand; the clears act on the value 2 only.
    run_game("plate_fixed 300\nlet v[1], 1");
    EXPECT_EQ(g_game_state.game_vars[1], 1);
    // 495, 325 is plate 280's source corner in FixedPlates, not the 0, 0 that 300 would give.
    EXPECT_EQ(g_sprites[601].src_x, 495);
    EXPECT_EQ(g_sprites[601].src_y, 325);
    struct Case {
        const char* line;
        bool fixed_left, grid_left;
    } cases[] = {
        {"plate1_clear 2", false, true}, {"plate2_clear 2", true, false}, {"plate1_clear 1", true, true},
        {"plate2_clear 3", true, true},  {"plate1_clear 1 + 1", false, true},
    };
    for (const Case& c : cases) {
        // Both plates are shown first: plate_fixed 0 still draws 280, and 7, 11 is a shown grid
        // pair. plate1_clear clears the fixed plate and plate2_clear the grid one, and 1 + 1
        // counts because its value is 2.
        run_game(std::string("plate_fixed 0\nplate_grid 7, 11\n") + c.line);
        EXPECT_EQ(g_sprites[601].active, c.fixed_left ? 1 : 0) << c.line;
        EXPECT_EQ(g_sprites[602].active, c.grid_left ? 1 : 0) << c.line;
    }
}

}  // namespace
