// Stand-ins for the name and message commands: operands read, nothing shown.
#include "pending/cmd_operands_pending.h"
#include "script/vm_commands.h"

void cmd_set_voice() {
    if (vm_operand_kind(vm_fetch_operand()) == TOKEN_SPEAKER_ROW) pending_value();
}
void cmd_store_text() { pending_text(); }
void cmd_window_hide() {}
void cmd_lipsync() {
    pending_values(3);
    pending_optional_value();
}
