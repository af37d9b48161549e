// Stand-ins for the full-screen text commands: operands read, nothing shown.
#include "pending/cmd_operands_pending.h"
#include "script/vm_commands.h"

void cmd_fs_begin() {}
void cmd_fs_end() {}
void cmd_fs_newline() { pending_optional_value(); }
void cmd_fs_page() {}
void cmd_fs_wait() { pending_optional_value(); }
void cmd_fs_center_on() {}
void cmd_fs_center_off() {}
