// The fixed and grid plates.
#pragma once

void vm_draw_plate(int number);  // the fixed plate by its number
void vm_draw_plate_grid();       // the grid plate named by GameState.grid_plate
