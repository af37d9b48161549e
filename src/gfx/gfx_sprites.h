// The sprite table: setters, effect starters and the waits for effects.
#pragma once

#include "plat_types.h"

void gfx_set_sprite(int sprite, int x, int y, int w, int h, int picture_slot, int src_x, int src_y);
void gfx_clear_sprite(int sprite);
void gfx_clear_all_sprites();
void gfx_start_grey_ramp(int sprite, int ms, s16 from, s16 to);
void gfx_wait_sprite_effect(int sprite);
void gfx_fade_in_from_black(int frames);
// 1 while a timed effect runs on the sprite, else 0.
int gfx_sprite_effect_running(int sprite);
