// The 16 picture slots and picture loading.
#pragma once

void gfx_load_picture(int slot, int number);
void gfx_release_picture_slot(int slot);
// Empties every picture slot (start-up).
void gfx_clear_picture_slots();
// Around a change of the desktop mode.
void gfx_before_display_reset();
void gfx_after_display_reset();
