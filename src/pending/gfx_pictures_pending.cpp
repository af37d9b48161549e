// Stand-in for the picture slots: nothing is loaded.
#include "gfx/gfx_pictures.h"

void gfx_load_picture(int, int) {}
void gfx_release_picture_slot(int) {}
