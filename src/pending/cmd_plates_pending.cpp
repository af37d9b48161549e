// Stand-ins for the plate commands: operands read, nothing drawn.
#include "pending/cmd_operands_pending.h"
#include "script/vm_commands.h"

void cmd_plate_grid() { pending_values(2); }
void cmd_plate_fixed() { pending_value(); }
void cmd_plate2_clear() { pending_value(); }
void cmd_plate1_clear() { pending_value(); }
