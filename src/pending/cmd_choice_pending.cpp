// Stand-ins for the choice commands: operands read, no list kept.
#include "pending/cmd_operands_pending.h"
#include "script/vm_commands.h"

void cmd_choice_add() {
    pending_value();
    pending_text();
    pending_optional_label();
}
void cmd_choice() {}
