// Stand-ins for the character slot commands and layout families: operands read, nothing shown.
#include "pending/cmd_operands_pending.h"
#include "script/vm_commands.h"

namespace {
// picture, then the transition tail
void picture_and_tail() {
    pending_value();
    pending_transition_tail();
}
// picture, value (not used), animation flag, transition tail
void picture_value_flag_tail() {
    pending_values(3);
    pending_transition_tail();
}
// picture, animation flag, transition tail
void picture_flag_tail() {
    pending_values(2);
    pending_transition_tail();
}
// picture, x, y, transition tail
void picture_xy_tail() {
    pending_values(3);
    pending_transition_tail();
}
// picture, value (not used), x, y, animation flag, transition tail
void picture_value_xy_flag_tail() {
    pending_values(5);
    pending_transition_tail();
}
// picture, x, y, animation flag, transition tail
void picture_xy_flag_tail() {
    pending_values(4);
    pending_transition_tail();
}
// three pictures each with a value (not used), animation flag, transition tail
void three_pictures_values_flag_tail() {
    pending_values(7);
    pending_transition_tail();
}
}  // namespace

void cmd_chars_hide() { pending_transition_tail(); }
void cmd_char1() { picture_and_tail(); }
void cmd_char2() { picture_and_tail(); }
void cmd_char3() { picture_and_tail(); }
void cmd_char1_hide() { pending_transition_tail(); }
void cmd_char2_hide() { pending_transition_tail(); }
void cmd_char3_hide() { pending_transition_tail(); }
void cmd_char1_at() { picture_xy_tail(); }
void cmd_char2_at() { picture_xy_tail(); }
void cmd_char3_at() { picture_xy_tail(); }
void cmd_chars() {
    pending_values(3);
    pending_transition_tail();
}
void cmd_char1_w384() { picture_value_flag_tail(); }
void cmd_char2_w384() { picture_value_flag_tail(); }
void cmd_char3_w384() { picture_value_flag_tail(); }
void cmd_char1_w512() { picture_value_flag_tail(); }
void cmd_char2_w512() { picture_value_flag_tail(); }
void cmd_char3_w512() { picture_value_flag_tail(); }
void cmd_char1_w640() { picture_flag_tail(); }
void cmd_char2_w640() { picture_flag_tail(); }
void cmd_char3_w640() { picture_flag_tail(); }
void cmd_chars_w384() { three_pictures_values_flag_tail(); }
void cmd_chars_w512() { three_pictures_values_flag_tail(); }
void cmd_char1_xy384() { picture_value_xy_flag_tail(); }
void cmd_char2_xy384() { picture_value_xy_flag_tail(); }
void cmd_char3_xy384() { picture_value_xy_flag_tail(); }
void cmd_char1_xy512() { picture_value_xy_flag_tail(); }
void cmd_char2_xy512() { picture_value_xy_flag_tail(); }
void cmd_char3_xy512() { picture_value_xy_flag_tail(); }
void cmd_char1_xy640() { picture_xy_flag_tail(); }
void cmd_char2_xy640() { picture_xy_flag_tail(); }
void cmd_char3_xy640() { picture_xy_flag_tail(); }
