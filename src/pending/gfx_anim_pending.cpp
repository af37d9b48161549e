// Stand-in for the animation slots: none exist.
#include "gfx/gfx_anim.h"

void gfx_clear_anims() {}
