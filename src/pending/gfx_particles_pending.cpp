// Stand-in for the particle effects: none runs.
#include "gfx/gfx_particles.h"

void gfx_stop_all_particles() {}
void gfx_restore_particles() {}
