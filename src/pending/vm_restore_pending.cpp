// Stand-in for the screen rebuild after a load: resumes at the restore point.
#include "script/vm_game_state.h"
#include "script/vm_interp.h"
#include "script/vm_restore.h"

u8 g_rollback_count = 0;

void vm_restore_screen() {
    vm_load_script(g_game_state.script_no);
    g_game_state.pc = g_game_state.restore_pc;
}
