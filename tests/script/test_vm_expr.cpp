// Operands and expressions: values, precedence, wrap, short-circuit reads and the fatal forms.
#include "script/vm_test_support.h"
#include "script/vm_operand.h"

using namespace vt_test;

namespace {

// Evaluates the operand written after a wait command (raw "bytes" lines may follow).
s16 eval(const std::string& operand, u32* pc_after = nullptr) {
    std::vector<u8> bytes = assemble("op 26 " + operand);
    StopAtFirstFrame stop;
    use_script(bytes, 4);
    u32 packed = vm_fetch_operand();
    if (pc_after != nullptr) *pc_after = g_game_state.pc;
    release_script();
    // Every expression tested through eval must reduce to a plain value, whose packed result
    // carries 0xAD in its low half; a selector, label or text would fail here (a selector packs as
    // 0xA1, as PackedResultsOfOtherKinds shows).
    EXPECT_EQ(packed & 0xFFFF, 0xADu);
    return vm_operand_value(packed);
}

std::string eval_fatal(const std::string& operand) {
    std::vector<u8> bytes = assemble("op 26 " + operand);
    // The fatal stops the fetch inside run_to_fatal, so the script is let go only after it
    // returns, outside the lambda.
    std::string printed = run_to_fatal([&] {
        use_script(bytes, 4);
        vm_fetch_operand();
    });
    release_script();
    return printed;
}

// n ones joined by pluses make 2n - 1 tokens: 128 ones give 255, which fits, and 129 give 257, one
// past the 256 that FatalForms expects to be refused.
std::string repeat_sum(int ones) {
    std::string text = "1";
    for (int i = 1; i < ones; ++i) text += " + 1";
    return text;
}

}  // namespace

// Besides precedence, the cases pin down the arithmetic: -7 / 2 truncates toward zero to -3; 200 *
// 200 = 40000 wraps to 40000 - 65536 = -25536; -32768 / -1 stays -32768; logical operators give 0
// or 1, so 3 && -1 is 1; and 1 || 0 && 0 is 1, so && binds tighter than ||.
TEST(VmExpr, ValuesOfExpressions) {
    struct Case {
        const char* text;
        s16 value;
    } cases[] = {
        {"2 + 3 * 4", 14},     {"(2 + 3) * 4", 20},  {"10 - 4 - 3", 3},    {"7 / 2 * 2", 6},
        {"-7 / 2", -3},        {"1 < 2 == 1", 1},    {"0 && 5", 0},        {"3 && -1", 1},
        {"0 || 0", 0},         {"0 || 7", 1},        {"1 || 0 && 0", 1},   {"((1 + 2) * 3)", 9},
        {"200 * 200", -25536}, {"32767 + 1", -32768}, {"-32768 - 1", 32767}, {"-32768 / -1", -32768},
        {"3 >= 3", 1},         {"2 > 3", 0},         {"2 <= 1", 0},        {"1 != 2", 1},
        {"5 == 5 && 2 < 1", 0}, {"2 * (3 + 4) - 1", 13}, {"v[5]", -5},     {"v[5] * v[5] + s[3]", 125},
        {"((((7))))", 7},      {"(2 * (3 + 4))", 14},
    };
    // Clearing the state leaves every variable but v[5] at 0, so v[5] * v[5] + s[3] is 25 + 100 =
    // 125.
    std::memset(&g_game_state, 0, sizeof g_game_state);
    g_game_state.game_vars[5] = -5;
    g_system_record.system_vars[3] = 100;
    for (const Case& c : cases) EXPECT_EQ(eval(c.text), c.value) << c.text;
    // The system record is not cleared by the memset above and outlives this test, so s[3] is put
    // back by hand.
    g_system_record.system_vars[3] = 0;
}

TEST(VmExpr, AdjacentValuesAreSeparateOperands) {
    std::vector<u8> bytes = assemble("op 26 5, 7, v[1] + 2, 3");
    StopAtFirstFrame stop;
    use_script(bytes, 4);
    EXPECT_EQ(vm_operand_value(vm_fetch_operand()), 5);
    // A literal takes four bytes: the first fetch starts at 4 and leaves pc at 8, at the next
    // operand.
    EXPECT_EQ(g_game_state.pc, 8u);
    EXPECT_EQ(vm_operand_value(vm_fetch_operand()), 7);
    EXPECT_EQ(vm_operand_value(vm_fetch_operand()), 2);
    EXPECT_EQ(vm_operand_value(vm_fetch_operand()), 3);
    // The four fetches use up the whole script, so no separator byte trails the last operand.
    EXPECT_EQ(g_game_state.pc, bytes.size());
    release_script();
}

TEST(VmExpr, ShortCircuitSkipsTheRightOperand) {
    // The right operand is game variable 2000, which lies outside the bank and would stop the script.
    const std::string bad_var = "\nbytes AE 00 D0 07";
    // A left operand of 0 before B6, or a nonzero one before B7, settles the result, so the
    // out-of-bank read is never made; the two eval_fatal lines flip the left operand and the read
    // then stops the script.
    EXPECT_EQ(eval("0\nbytes B6 00 00 00" + bad_var), 0);
    EXPECT_EQ(eval("4\nbytes B7 00 00 00" + bad_var), 1);
    EXPECT_NE(eval_fatal("1\nbytes B6 00 00 00" + bad_var).find("outside"), std::string::npos);
    EXPECT_NE(eval_fatal("0\nbytes B7 00 00 00" + bad_var).find("outside"), std::string::npos);
}

TEST(VmExpr, DivisionByZeroGivesZeroWithADiagnostic) {
    testing::internal::CaptureStdout();
    // The division yields 0 and the run goes on, so the sum is 0 + 2 = 2.
    s16 value = eval("7 / (3 - 3) + 2");
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(value, 2);
    EXPECT_NE(printed.find("division by zero"), std::string::npos);
}

TEST(VmExpr, MissingClosingParenthesisIsReported) {
    testing::internal::CaptureStdout();
    // The group left open is still closed at the expression's end: 2 * (1 + 2) = 6, with the
    // notice printed and nothing fatal.
    s16 value = eval("2 * (1 + 2");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "kakko error!\n");
    EXPECT_EQ(value, 6);
}

TEST(VmExpr, LongestExpressionFitsTheBuffer) {
    EXPECT_EQ(eval(repeat_sum(128)), 128);  // 255 tokens
}

TEST(VmExpr, FatalForms) {
    const std::string not_a_value = "\xe7\x9b\xb4\xe5\x80\xa4\xe3\x80\x81\xe5\xa4\x89\xe6\x95\xb0\xe4\xbb\xa5\xe5\xa4\x96"
                                    "\xe3\x81\xae\xe5\x80\xa4\xe3\x81\xa7\xe3\x81\x99";  // 直値、変数以外の値です (UTF-8)
    struct Case {
        std::string text;
        std::string printed;
    } cases[] = {
        {"(1 + 2) * (3 + 4)", not_a_value},
        {"1 + (2 * (3 + 4))", not_a_value},  // the outer group's parenthesis meets the plus pass
        {"5 +", not_a_value},
        {"* 5", not_a_value},
        {"(5 +)", not_a_value},
        {"(* 5)", not_a_value},
        {"2 * (5 -) + 1", not_a_value},
        {"5 (3)", "cannot be reduced"},
        {"2 + ()", "empty parentheses"},
        {repeat_sum(129), "more than 256 tokens"},
        {"1\nbytes B2 00 00 00 A1 00 00 00", not_a_value},  // the selector ends the expression
        {"\nbytes B2 00 00 00", not_a_value},  // an operator alone
        {"0\nbytes B2 00 00 00 AE 00 BB 06", "game variable 1723 is outside 0-1722"},
        {"0\nbytes B2 00 00 00 AE 00 FF FF", "game variable -1 is outside"},
        {"0\nbytes B2 00 00 00 AF 00 00 04", "system variable 1024 is outside 0-1023"},
    };
    // Only a fragment of the printed text is matched, so one message serves every malformed shape.
    for (const Case& c : cases) {
        std::string printed = eval_fatal(c.text);
        EXPECT_NE(printed.find(c.printed), std::string::npos) << c.text << " printed: " << printed;
    }
}

TEST(VmOperand, PackedResultsOfOtherKinds) {
    std::vector<u8> bytes = assemble("op 26 sel 207, row 3, @here, \"\xe3\x81\x82\"\nhere:");
    use_script(bytes, 4);
    u32 selector = vm_fetch_operand();
    EXPECT_EQ(selector, 0xA1u | 207u << 16);
    EXPECT_EQ(vm_operand_value(vm_fetch_operand()), 3);
    u32 label = vm_fetch_operand();
    EXPECT_EQ(vm_operand_kind(label), TOKEN_LABEL);
    EXPECT_EQ(vm_operand_label(label), bytes.size());
    u32 text = vm_fetch_operand();
    EXPECT_EQ(text, 0xAAu | 6u << 8 | 2u << 16);  // 2 bytes, then two NULs and the end token
    // Fetching the text leaves pc at 20, before the text's own bytes; only vm_pass_text_operand
    // steps over them, here to the script's end.
    EXPECT_EQ(g_game_state.pc, 20u);
    vm_pass_text_operand(text);
    EXPECT_EQ(g_game_state.pc, bytes.size());
    release_script();
}

TEST(VmOperand, TextEndingAtItsEndToken) {
    std::vector<u8> bytes = assemble("op 52 \"\xe3\x81\x82\xe3\x81\x84\"\nend");  // あい: 4 bytes
    use_script(bytes, 4);
    u32 text = vm_fetch_operand();
    // With four bytes of text the end token follows at once, so both counts are 4, where the
    // two-byte text above packs 6 and 2.
    EXPECT_EQ(text, 0xAAu | 4u << 8 | 4u << 16);
    vm_pass_text_operand(text);
    EXPECT_EQ(g_game_state.pc, 16u);
    // The pass stops on the next command's token at 16, so the end command after the text is not
    // swallowed.
    EXPECT_EQ(bytes[g_game_state.pc], TOKEN_COMMAND);
    release_script();
}

TEST(VmOperand, AssignmentTargetMustBeAVariableInItsBank) {
    const std::string not_a_variable = "\xe4\xbb\xa3\xe5\x85\xa5\xe3\x81\xa7\xe3\x81\x8d\xe3\x82\x8b\xe3\x81\xae"
                                       "\xe3\x81\xaf\xe5\xa4\x89\xe6\x95\xb0\xe3\x81\xa0\xe3\x81\x91\xe3\x81\xa7"
                                       "\xe3\x81\x99\n";  // 代入できるのは変数だけです (UTF-8)
    struct Case {
        std::string source;
        std::string printed;
    } cases[] = {
        {"op 47\nbytes AD 00 05 00 AD 00 01 00", not_a_variable},
        {"op 47\nbytes AE 00 BB 06 AD 00 01 00", "game variable 1723 is outside"},
        {"op 47\nbytes AE 00 FF FF AD 00 01 00", "game variable 65535 is outside"},
        {"op 49\nbytes AF 00 00 04 AD 00 01 00", "system variable 1024 is outside"},
    };
    for (const Case& c : cases) {
        std::vector<u8> bytes = assemble(c.source);
        std::string printed = run_to_fatal([&] {
            use_script(bytes, 4);
            // bytes[1] holds the opcode the assembler wrote, which picks the handler to call
            // directly.
            g_opcode_table[bytes[1]].handler();
        });
        release_script();
        EXPECT_NE(printed.find(c.printed), std::string::npos) << c.source << " printed: " << printed;
    }
}
