// Stand-in for the sprite table: nothing is drawn and effects end at once.
#include "gfx/gfx_sprites.h"

void gfx_set_sprite(int, int, int, int, int, int, int, int) {}
void gfx_clear_sprite(int) {}
void gfx_clear_all_sprites() {}
void gfx_start_grey_ramp(int, int, s16, s16) {}
void gfx_wait_sprite_effect(int) {}
void gfx_fade_in_from_black(int) {}
int gfx_sprite_effect_running(int) { return 0; }
