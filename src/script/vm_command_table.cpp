// The opcode-indexed command table: 97 commands, the endif marker and 41 codes that do nothing.
#include "script/vm_command_table.h"

#include "script/vm_commands.h"

namespace {

// Codes without a command: they read no operand.
#define VM_NOP(n) \
    void cmd_nop_##n() {}
// Each call defines an empty handler cmd_nop_<n>. The NOP(n) entries of the table name these
// handlers, so the numbers here must match the table's NOP entries.
VM_NOP(2) VM_NOP(4) VM_NOP(11) VM_NOP(12) VM_NOP(13) VM_NOP(14) VM_NOP(15) VM_NOP(16) VM_NOP(17) VM_NOP(18)
VM_NOP(22) VM_NOP(28) VM_NOP(31) VM_NOP(33) VM_NOP(34) VM_NOP(38) VM_NOP(39) VM_NOP(44) VM_NOP(45) VM_NOP(48)
VM_NOP(50) VM_NOP(51) VM_NOP(54) VM_NOP(55) VM_NOP(56) VM_NOP(57) VM_NOP(58) VM_NOP(59) VM_NOP(60) VM_NOP(61)
VM_NOP(62) VM_NOP(63) VM_NOP(64) VM_NOP(67) VM_NOP(68) VM_NOP(69) VM_NOP(72) VM_NOP(75) VM_NOP(76) VM_NOP(77)
VM_NOP(86)
#undef VM_NOP

// Operand shapes as the handlers read them (see CommandEntry::operands).
#define TAIL "s+o"  // the transition tail: a selector, and only after one a duration
#define NOP(n) {n, "nop_" #n, cmd_nop_##n, ""}
#define CMD(n, name, operands) {n, #name, cmd_##name, operands}

}  // namespace

// Entries are written in opcode order with none skipped, so the entry at index i carries opcode i.
// Adding or removing one entry shifts every later handler. Each operand string must match what its
// handler reads. For example, plate_grid reads two values ("vv"), plate_fixed reads one value and
// ignores it ("v"), and screen_effect reads the type, an optional n and, only after n, a duration
// ("vo+o"). Codes 87-89 are written out because they reuse the handlers of 81, 79 and 80 under
// names of their own.
const std::array<CommandEntry, kOpcodeCount> g_opcode_table = {{
    CMD(0, code_error, ""),
    CMD(1, set_voice, "r"),
    NOP(2),
    CMD(3, choice_add, "vtl"),
    NOP(4),
    CMD(5, bg, "v" TAIL),
    CMD(6, black, ""),
    CMD(7, call, "c"),
    CMD(8, bg_noplates, "v" TAIL),
    CMD(9, chars_hide, TAIL),
    CMD(10, char1, "v" TAIL),
    NOP(11), NOP(12), NOP(13), NOP(14), NOP(15), NOP(16), NOP(17), NOP(18),
    CMD(19, screen_effect, "vo+o"),
    CMD(20, else, ""),
    CMD(21, endif, ""),
    NOP(22),
    CMD(23, fade_in, "o"),
    CMD(24, fade_out, "o"),
    CMD(25, scene_clear, "so"),
    CMD(26, wait, "o"),
    CMD(27, if, "v"),
    NOP(28),
    CMD(29, jump, "c"),
    CMD(30, wait_input, ""),
    NOP(31),
    CMD(32, char2, "v" TAIL),
    NOP(33), NOP(34),
    CMD(35, movie, "v"),
    CMD(36, bgm, "v"),
    CMD(37, se1, "vs"),
    NOP(38), NOP(39),
    CMD(40, end, ""),
    CMD(41, return, ""),
    CMD(42, char3, "v" TAIL),
    CMD(43, choice, ""),
    NOP(44), NOP(45),
    CMD(46, plate_grid, "vv"),
    CMD(47, let, "xv"),
    NOP(48),
    CMD(49, set, "xv"),
    NOP(50), NOP(51),
    CMD(52, store_text, "t"),
    CMD(53, plate_fixed, "v"),
    NOP(54), NOP(55), NOP(56), NOP(57), NOP(58), NOP(59), NOP(60), NOP(61), NOP(62), NOP(63), NOP(64),
    CMD(65, bgm_stop, "o"),
    CMD(66, se1_stop, ""),
    NOP(67), NOP(68), NOP(69),
    CMD(70, wait_click, "o"),
    CMD(71, plate2_clear, "v"),
    NOP(72),
    CMD(73, window_hide, ""),
    CMD(74, plate1_clear, "v"),
    NOP(75), NOP(76), NOP(77),
    CMD(78, add, "xv"),
    CMD(79, char2_hide, TAIL),
    CMD(80, char3_hide, TAIL),
    CMD(81, char1_hide, TAIL),
    CMD(82, char1_at, "vvv" TAIL),
    CMD(83, char2_at, "vvv" TAIL),
    CMD(84, char3_at, "vvv" TAIL),
    CMD(85, chars, "vvv" TAIL),
    NOP(86),
    {87, "char1_hide_b", cmd_char1_hide, TAIL},
    {88, "char2_hide_b", cmd_char2_hide, TAIL},
    {89, "char3_hide_b", cmd_char3_hide, TAIL},
    CMD(90, char1_w384, "vvv" TAIL),
    CMD(91, char2_w384, "vvv" TAIL),
    CMD(92, char3_w384, "vvv" TAIL),
    CMD(93, char1_w512, "vvv" TAIL),
    CMD(94, char2_w512, "vvv" TAIL),
    CMD(95, char3_w512, "vvv" TAIL),
    CMD(96, char1_w640, "vv" TAIL),
    CMD(97, char2_w640, "vv" TAIL),
    CMD(98, char3_w640, "vv" TAIL),
    CMD(99, chars_w384, "vvvvvvv" TAIL),
    CMD(100, chars_w512, "vvvvvvv" TAIL),
    CMD(101, filter_none, ""),
    CMD(102, filter_grey, ""),
    CMD(103, filter_sepia, ""),
    CMD(104, filter_negative, ""),
    CMD(105, char1_xy384, "vvvvv" TAIL),
    CMD(106, char2_xy384, "vvvvv" TAIL),
    CMD(107, char3_xy384, "vvvvv" TAIL),
    CMD(108, char1_xy512, "vvvvv" TAIL),
    CMD(109, char2_xy512, "vvvvv" TAIL),
    CMD(110, char3_xy512, "vvvvv" TAIL),
    CMD(111, char1_xy640, "vvvv" TAIL),
    CMD(112, char2_xy640, "vvvv" TAIL),
    CMD(113, char3_xy640, "vvvv" TAIL),
    CMD(114, random, "xv"),
    CMD(115, fs_begin, ""),
    CMD(116, fs_end, ""),
    CMD(117, fs_newline, "o"),
    CMD(118, fs_page, ""),
    CMD(119, fs_wait, "o"),
    CMD(120, fs_center_on, ""),
    CMD(121, fs_center_off, ""),
    CMD(122, bgm_fadein, "vo"),
    CMD(123, se1_fadein, "vvs"),
    CMD(124, se1_fadeout, "o"),
    CMD(125, se0, "vs"),
    CMD(126, se0_stop, ""),
    CMD(127, se0_fadein, "vvs"),
    CMD(128, se0_fadeout, "o"),
    CMD(129, se_stop_all, ""),
    CMD(130, se1_wait, ""),
    CMD(131, se0_wait, ""),
    CMD(132, se_wait_both, ""),
    CMD(133, lipsync, "vvvo"),
    CMD(134, particles_a, "v"),
    CMD(135, particles_a_stop, "v"),
    CMD(136, particles_bc, "vv"),
    CMD(137, particles_bc_stop, "v"),
    CMD(138, slideshow, ""),
}};

#undef CMD
#undef NOP
#undef TAIL
