// Drawing a sprite's picture over its slot's tile grid: plain, with a soft
// edge (wipes), as blinds and as strips.
#pragma once

struct Sprite;
struct TileSet;

// The tile set a sprite draws from, or null when there is nothing to draw
// (a slot number outside 0-15, or no top-left tile).
const TileSet* gfx_sprite_tile_set(const Sprite* sprite);

void gfx_draw_picture_sprite(const Sprite* sprite);
void gfx_draw_picture_sprite_wipe(const Sprite* sprite);
void gfx_draw_picture_sprite_blinds(const Sprite* sprite);
void gfx_draw_picture_sprite_strips(const Sprite* sprite);
