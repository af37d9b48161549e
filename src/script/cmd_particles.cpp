// The particle commands: start effect A, B or C spread or from above, stop
// it at once or softly, and record which one runs for a loaded game.
#include "gfx/gfx_particles.h"
#include "script/vm_commands.h"
#include "script/vm_game_state.h"
#include "script/vm_message.h"
#include "script/vm_operand.h"

// Per run (memory only): which of effects B (241) and C (242) opcode 136 last started.
u16 g_particle_bc_effect = 0;

namespace {

constexpr int kEffectB = 241;
constexpr int kEffectC = 242;

int fetch_value() { return vm_operand_value(vm_fetch_operand()); }

int start_mode(int value) { return value == kParticlesSpread || value == kParticlesFromAbove ? value : kParticlesFromAbove; }

// Skip mode always stops at once.
int stop_mode(int value) {
    int mode = value == kParticlesSoftStop || value == kParticlesSpread ? value : kParticlesSpread;
    return g_skip_mode != 0 ? kParticlesSpread : mode;
}

// particle_kind of an effect's spread start; from above is one more.
u8 kind_of(u8 spread_kind, int mode) { return static_cast<u8>(spread_kind + (mode == kParticlesFromAbove ? 1 : 0)); }

}  // namespace

void cmd_particles_a() {
    gfx_stop_all_particles();
    int mode = start_mode(fetch_value());
    g_game_state.particle_kind = kind_of(1, mode);
    gfx_start_particles_a(mode);
}

void cmd_particles_a_stop() {
    int mode = stop_mode(fetch_value());
    g_game_state.particle_kind = 0;
    gfx_stop_particles_a(mode);
}

void cmd_particles_bc() {
    gfx_stop_all_particles();
    int effect = fetch_value();
    g_particle_bc_effect = static_cast<u16>(effect == kEffectC ? kEffectC : kEffectB);
    int mode = start_mode(fetch_value());
    if (g_particle_bc_effect == kEffectC) {
        g_game_state.particle_kind = kind_of(5, mode);
        gfx_start_particles_c(mode);
    } else {
        g_game_state.particle_kind = kind_of(3, mode);
        gfx_start_particles_b(mode);
    }
}

// Stops the effect the game state records as running: after a load that
// restarted B or C, the last opcode 136 of this run may have chosen the other.
void cmd_particles_bc_stop() {
    int mode = stop_mode(fetch_value());
    u8 kind = g_game_state.particle_kind;
    g_game_state.particle_kind = 0;
    if (kind == 3 || kind == 4) {
        gfx_stop_particles_b(mode);
    } else if (kind == 5 || kind == 6) {
        gfx_stop_particles_c(mode);
    }
}
