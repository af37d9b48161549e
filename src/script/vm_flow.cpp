// Flow and wait commands: calls, returns, jumps, conditionals, waits and the end.
#include "app/app_frame.h"
#include "content/arc_loader.h"
#include "input/inp_keys.h"
#include "script/vm_commands.h"
#include "script/vm_game_state.h"
#include "script/vm_message.h"
#include "script/vm_operand.h"

namespace {

// "コードエラー\n"
constexpr char kCodeErrorText[] = "\x83\x52\x81\x5b\x83\x68\x83\x47\x83\x89\x81\x5b\n";
constexpr u8 kOpcodeElse = 20;
constexpr u8 kOpcodeEndif = 21;
constexpr u32 kDefaultWaitMs = 500;
constexpr u32 kShortestWaitMs = 17;

void require_target(u32 target) {
    vm_require_script_bytes(0, 0);  // the script itself must exist
    if (!vm_script_holds(target, 4))
        vm_fatal_errorf("script %u: jump target %u is outside the script (%u bytes)\n", g_game_state.script_no, target,
                        g_script_size);
}

// Where a call or a jump stands, for the line that stops the script at it.
struct FlowCommand {
    const char* name;  // "call" or "jump"
    u32 at;            // the command's position in its script
};

// The command whose handler runs: the interpreter leaves pc just past its first unit.
FlowCommand this_command(const char* name) { return {name, g_game_state.pc - 4}; }

// A script that is not there would stop the game at its first unit, far from
// the command that went to it: the line names that command instead.
void load_target_script(const FlowCommand& command, u16 script_no) {
    const u16 from = g_game_state.script_no;
    vm_load_script(script_no);
    if (g_script_code == nullptr)
        vm_fatal_errorf("script %u: %s at position %u goes to script %u, which %s\n", from, command.name, command.at,
                        script_no, arc_load_failure_words(g_script_load_failure));
}

// Moves to the target named by the operands of a call or a jump. With a script
// number, reload decides whether the current script is read again.
void go_to_target(const FlowCommand& command, u32 first, bool reload_same_script) {
    if (vm_operand_kind(first) == TOKEN_LABEL) {
        u32 target = vm_operand_label(first);
        require_target(target);
        g_game_state.pc = target;
        return;
    }
    u16 script_no = static_cast<u16>(first >> 16);
    u32 target = 0;
    if (vm_label_follows()) target = vm_operand_label(vm_fetch_operand());
    g_game_state.pc = target;
    if (reload_same_script || script_no != g_game_state.script_no) load_target_script(command, script_no);
    require_target(target);
}

// Continues right after the first command unit with one of the two opcodes.
void skip_past_command(u8 opcode_a, u8 opcode_b, const char* what) {
    u32 start = g_game_state.pc;
    for (u32 at = start; vm_script_holds(at, 4); at += 4) {
        const u8* unit = g_script_code + at;
        if (unit[0] == TOKEN_COMMAND && (unit[1] == opcode_a || unit[1] == opcode_b)) {
            g_game_state.pc = at + 4;
            return;
        }
    }
    vm_fatal_errorf("script %u: no %s after position %u\n", g_game_state.script_no, what, start);
}

u32 wait_milliseconds() {
    if (!vm_value_follows()) return kDefaultWaitMs;
    u32 ms = static_cast<u16>(vm_operand_value(vm_fetch_operand()));
    return ms < kShortestWaitMs ? kShortestWaitMs : ms;
}

}  // namespace

void cmd_code_error() { vm_fatal_error(kCodeErrorText); }

void cmd_call() {
    const FlowCommand command = this_command("call");
    u32 first = vm_fetch_operand();
    u16 depth = g_game_state.call_depth;
    if (depth >= kCallStackDepth)
        vm_fatal_errorf("script %u: call at position %u nests deeper than %d calls\n", g_game_state.script_no,
                        g_game_state.pc, kCallStackDepth);
    g_game_state.call_script[depth] = g_game_state.script_no;
    g_game_state.call_pc[depth] = g_game_state.pc;
    g_game_state.call_depth = static_cast<u16>(depth + 1);
    go_to_target(command, first, false);
}

void cmd_return() {
    if (g_game_state.call_depth == 0)
        vm_fatal_errorf("script %u: return at position %u without a call\n", g_game_state.script_no, g_game_state.pc);
    u16 depth = static_cast<u16>(g_game_state.call_depth - 1);
    g_game_state.call_depth = depth;
    if (g_game_state.call_script[depth] != g_game_state.script_no) vm_load_script(g_game_state.call_script[depth]);
    g_game_state.pc = g_game_state.call_pc[depth];
}

void cmd_jump() {
    const FlowCommand command = this_command("jump");
    go_to_target(command, vm_fetch_operand(), true);
}

void cmd_if() {
    if (vm_operand_value(vm_fetch_operand()) != 0) return;
    skip_past_command(kOpcodeElse, kOpcodeEndif, "else or endif");
}

void cmd_else() { skip_past_command(kOpcodeEndif, kOpcodeEndif, "endif"); }

void cmd_endif() {}

void cmd_wait() { app_wait(wait_milliseconds()); }

void cmd_wait_click() {
    u32 ms = wait_milliseconds();
    if ((g_input_held & INP_CTRL) != 0 || g_skip_mode != 0) return;
    app_wait_skippable(ms);
}

void cmd_wait_input() {
    app_frame_step();
    while (g_input_pressed == 0) app_frame_step();
}

void cmd_end() { g_return_to_title = 1; }
