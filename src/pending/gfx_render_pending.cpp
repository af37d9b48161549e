// Stand-in for frame rendering: the window keeps showing black.
#include "gfx/gfx_render.h"
#include "plat_window.h"

void gfx_render_frame() {}
void gfx_present_again() { plat_present_last_frame(); }
