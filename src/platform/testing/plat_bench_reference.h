// A reference renderer for benchmarks only: SDL2's software renderer drawing
// the same quads onto a 640x480 surface (SDL_RenderGeometry). Not used by the game.
#pragma once

#include "plat_types.h"

struct PlatReferenceRenderer;

PlatReferenceRenderer* plat_reference_create();
void plat_reference_destroy(PlatReferenceRenderer* renderer);
// Adds a 256x256 ARGB texture; returns its number (from 0), or -1.
int plat_reference_add_texture(PlatReferenceRenderer* renderer, const u32* argb);
void plat_reference_clear(PlatReferenceRenderer* renderer, u32 argb);
// Draws quads (4 vertices each, top-left, top-right, bottom-left, bottom-right, in
// the 28-byte pre-transformed layout) with texture number `texture` (-1: none).
void plat_reference_draw_quads(PlatReferenceRenderer* renderer, int texture, const void* vertices, int quad_count);
