// Stand-ins for the sound, movie and particle commands: operands read, nothing played.
#include "pending/cmd_operands_pending.h"
#include "script/vm_commands.h"

// Each command reads exactly the operands its script form carries, so the reader stays in step;
// the values are discarded.
void cmd_movie() { pending_value(); }
void cmd_bgm() { pending_value(); }
// A value, then an optional selector.
void cmd_se1() {
    pending_value();
    pending_optional_selector();
}
void cmd_bgm_stop() { pending_optional_value(); }
void cmd_se1_stop() {}
// A value, then an optional value.
void cmd_bgm_fadein() {
    pending_value();
    pending_optional_value();
}
void cmd_se1_fadein() {
    pending_values(2);
    pending_optional_selector();
}
void cmd_se1_fadeout() { pending_optional_value(); }
// The se0 commands read the same operands as their se1 counterparts.
void cmd_se0() { cmd_se1(); }
void cmd_se0_stop() {}
void cmd_se0_fadein() { cmd_se1_fadein(); }
void cmd_se0_fadeout() { pending_optional_value(); }
void cmd_se_stop_all() {}
void cmd_se1_wait() {}
void cmd_se0_wait() {}
void cmd_se_wait_both() {}
void cmd_particles_a() { pending_value(); }
void cmd_particles_a_stop() { pending_value(); }
void cmd_particles_bc() { pending_values(2); }
void cmd_particles_bc_stop() { pending_value(); }
