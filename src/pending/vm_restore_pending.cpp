// Stand-in for quick save, rollback and the menu; the screen rebuild after a
// load only resumes at the restore point.
#include "script/vm_game_state.h"
#include "script/vm_interp.h"
#include "script/vm_restore.h"

u8 g_rollback_count = 0;

void vm_quick_save() {}
void vm_quick_load() {}
void vm_rollback_push() {}
int vm_rollback_pop() { return 0; }
void vm_system_menu() {}

void vm_restore_screen() {
    vm_load_script(g_game_state.script_no);
    g_game_state.pc = g_game_state.restore_pc;
}
