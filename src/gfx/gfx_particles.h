// Particle weather effects on their window timers.
#pragma once

void gfx_stop_all_particles();  // stops A, B and C at once
void gfx_restore_particles();   // restarts the effect named by GameState.particle_kind
