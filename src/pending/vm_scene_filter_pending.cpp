// Stand-in for the colour-filter commands' state.
#include "script/vm_scene_filter.h"

u8 g_colour_filter = 0;
