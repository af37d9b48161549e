// Quads of pre-transformed vertices and the batch that sends them to the
// device, one draw per run of quads on the same texture.
#pragma once

#include <cstddef>

#include "plat_device.h"
#include "plat_types.h"

struct Sprite;

// One vertex as the device takes it (x and y are pixel edges minus 0.5).
struct QuadVertex {
    float x, y;
    float z;        // depth counter / 65536
    float rhw;      // always 1
    u32 diffuse;    // a << 24 | r << 16 | g << 8 | b
    float u, v;     // texel / 256
};
static_assert(sizeof(QuadVertex) == 28);
static_assert(offsetof(QuadVertex, x) == 0);
static_assert(offsetof(QuadVertex, y) == 4);
static_assert(offsetof(QuadVertex, z) == 8);
static_assert(offsetof(QuadVertex, rhw) == 12);
static_assert(offsetof(QuadVertex, diffuse) == 16);
static_assert(offsetof(QuadVertex, u) == 20);
static_assert(offsetof(QuadVertex, v) == 24);

// Top-left, top-right, bottom-left, bottom-right.
struct Quad {
    QuadVertex v[4];
};

constexpr int kBatchQuads = 865;
constexpr int kBatchVertices = kBatchQuads * 4;
constexpr int kBatchIndices = kBatchQuads * 6;

// The batch: empty between frames, static storage.
extern QuadVertex g_quad_vertices[kBatchVertices];
extern u16 g_quad_indices[kBatchIndices];
extern s32 g_quad_vertex_count;
extern s32 g_quad_index_count;
extern PlatTexture* g_batch_texture;
// Program lifetime: grows by one per sprite draw (wraps), never reset.
extern s32 g_depth_counter;

void gfx_quad_set_color(int vertex, Quad* quad, int r, int g, int b, int a);
void gfx_quad_set_uv(Quad* quad, int x, int y, int w, int h);
void gfx_quad_set_position(Quad* quad, s32 depth, int left, int top, int right, int bottom);
void gfx_push_quad(const Quad* quad, PlatTexture* texture);
void gfx_flush_quads();
// Before a texture is freed: the batch's quads of it are drawn and the device
// lets go of it, so the flush never reads a freed texture (as a device that
// counts references keeps a bound texture alive until it is drawn).
void gfx_release_texture(PlatTexture* texture);
// One untextured quad over the sprite's rectangle in its colour; advances the depth counter.
void gfx_draw_fill_sprite(const Sprite* sprite);
// Adds one to the depth counter, wrapping.
void gfx_advance_depth();

// Tests: sees every pushed quad with its texture (null: none).
using QuadCapture = void (*)(const Quad& quad, PlatTexture* texture);
extern QuadCapture g_quad_capture;
