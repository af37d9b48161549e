// Drawing sprites by kind: the per-frame dispatch and the effect drawers.
#pragma once

struct Sprite;

// Draws the active sprites end-1 down to first (lower numbers on top).
void gfx_draw_sprite_range(int first, int end);
// Draws one sprite by its kind, advancing its effect by one frame.
void gfx_draw_sprite(int sprite);
// True when the player asks running effects to hurry on (and effects may be skipped).
bool gfx_effect_skip_requested();
