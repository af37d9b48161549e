// Stand-in for the movie command: its operand read, nothing shown.
#include "pending/cmd_operands_pending.h"
#include "script/vm_commands.h"

void cmd_movie() { pending_value(); }
