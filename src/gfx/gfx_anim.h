// Animation slots.
#pragma once

// Empties every animation slot.
void gfx_clear_anims();
