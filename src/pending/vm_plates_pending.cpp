// Stand-in for the plates: nothing is drawn.
#include "script/vm_plates.h"

void vm_draw_plate(int) {}
void vm_draw_plate_grid() {}
