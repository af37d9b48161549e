// Stand-in for the picture slots: nothing is loaded.
#include "gfx/gfx_pictures.h"

void gfx_load_picture(int, int) {}
void gfx_release_picture_slot(int) {}
void gfx_clear_picture_slots() {}
void gfx_before_display_reset() {}
void gfx_after_display_reset() {}
