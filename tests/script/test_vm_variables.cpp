// let, set, add and random: their clamps and the index rule shared by both banks.
#include "script/vm_test_support.h"
#include "script/vm_operand.h"

using namespace vt_test;

namespace {

// Runs one assembled command line with the interpreter's dispatch.
void run_line(const std::string& line) {
    // Each line is assembled on its own and started with pc at 4; the handler is looked up through
    // the second byte, and the pc check that follows holds only when that handler read exactly its
    // operands and nothing more.
    std::vector<u8> bytes = assemble(line);
    // Held for the whole run, so a handler that stops the script ends at its first frame step
    // instead of looping.
    StopAtFirstFrame stop;
    use_script(bytes, 4);
    g_opcode_table[bytes[1]].handler();
    EXPECT_EQ(g_game_state.pc, bytes.size()) << line;
    // The script pointer is cleared before the bytes vector goes out of scope.
    release_script();
}

}  // namespace

// Indices 20 and 21 straddle the boundary the cases pin down: let turns -1 into 0 from v[21] and
// s[21] up but keeps it at v[20], and add on v[30] stops at 0 and at 32767.
TEST(VmVariables, AssignmentsAndClamps) {
    struct Case {
        const char* line;
        bool system;
        int index;
        s16 before;
        s16 after;
    } cases[] = {
        {"let v[21], -1", false, 21, 9, 0},
        {"let v[20], -1", false, 20, 9, -1},
        {"let s[21], -1", true, 21, 9, 0},
        {"let s[20], 0 - 7", true, 20, 9, -7},
        {"let v[1059], 40 + 2", false, 1059, 0, 42},
        {"set v[21], -1", false, 21, 9, -1},
        {"set s[1023], -300", true, 1023, 0, -300},
        {"add v[5], 1000", false, 5, 32000, 32767},
        {"add v[5], -1000", false, 5, -32000, -32768},
        {"add v[20], -3", false, 20, 1, -2},
        {"add v[30], -20", false, 30, 10, 0},
        {"add v[30], 1000", false, 30, 32000, 32767},
        {"add v[30], -1", false, 30, -1, -2},     // 65,535 - 1 kept as it is
        {"add v[30], 0", false, 30, -1, 32767},   // 65,535 + 0 is above 32,767
        {"add s[21], 5", true, 21, 3, 8},
    };
    for (const Case& c : cases) {
        // Only the game state is wiped between cases; a system slot is set here and put back to
        // zero once its case is done.
        std::memset(&g_game_state, 0, sizeof g_game_state);
        // System slots are reached directly in g_system_record, game slots only through
        // vm_game_word_set and vm_game_word_get.
        s16* slot = c.system ? &g_system_record.system_vars[c.index] : nullptr;
        if (c.system) *slot = c.before;
        else vm_game_word_set(c.index, c.before);
        run_line(c.line);
        s16 stored = c.system ? *slot : vm_game_word_get(c.index);
        EXPECT_EQ(stored, c.after) << c.line;
        if (c.system) *slot = 0;
    }
}

// Ranges below 2 give a modulus of 2 and -1 gives 32768.
TEST(VmVariables, RandomTakesTheNextNumberModuloTheClampedRange) {
    struct Case {
        const char* line;
        int modulus;
    } cases[] = {
        {"random v[3], 3", 3}, {"random v[3], 1", 2}, {"random v[3], 0", 2},
        {"random v[3], -1", 32768}, {"random v[3], 32767", 32767}, {"random v[3], 100", 100},
    };
    for (const Case& c : cases) {
        for (u32 seed : {1u, 77u, 123456u}) {
            // Seeding twice makes the handler draw the same number the test drew for its expected
            // value.
            plat_random_seed(seed);
            int expected = plat_random15() % c.modulus;
            plat_random_seed(seed);
            run_line(c.line);
            EXPECT_EQ(g_game_state.game_vars[3], expected) << c.line << " seed " << seed;
        }
    }
}
