// The 16 picture slots and picture loading.
#pragma once

void gfx_load_picture(int slot, int number);
void gfx_release_picture_slot(int slot);
