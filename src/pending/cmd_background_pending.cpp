// Stand-ins for the background, colour filter and screen-effect commands: operands read, nothing shown.
#include "pending/cmd_operands_pending.h"
#include "script/vm_commands.h"

void cmd_bg() {
    pending_value();
    pending_transition_tail();
}
void cmd_black() {}
void cmd_bg_noplates() { cmd_bg(); }
void cmd_screen_effect() {
    pending_value();
    if (pending_optional_value()) pending_optional_value();
}
void cmd_fade_in() { pending_optional_value(); }
void cmd_fade_out() { pending_optional_value(); }
void cmd_scene_clear() {
    pending_optional_selector();
    pending_optional_value();
}
void cmd_filter_none() {}
void cmd_filter_grey() {}
void cmd_filter_sepia() {}
void cmd_filter_negative() {}
