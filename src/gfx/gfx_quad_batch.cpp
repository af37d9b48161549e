// The quad batch, the quad helpers, the depth counter and the plain-box drawer.
#include "gfx/gfx_quad_batch.h"

#include "gfx/gfx_device.h"
#include "gfx/gfx_sprites.h"

// The batch (empty between frames) and the depth counter (never reset).
QuadVertex g_quad_vertices[kBatchVertices];
// Six indices per quad, two triangles over its four vertices; pushes add 4 vertices and 6 indices,
// and resets zero both counts together.
u16 g_quad_indices[kBatchIndices];
s32 g_quad_vertex_count = 0;
s32 g_quad_index_count = 0;
// Texture bound to stage 0 for the pending quads; null means both that none is bound and that the
// quads are untextured, so fill quads pushed after a flush join the batch without a rebind.
PlatTexture* g_batch_texture = nullptr;
s32 g_depth_counter = 0;
QuadCapture g_quad_capture = nullptr;

// vertex & 3 picks one of the four corners for any int, and each channel keeps only its low 8
// bits: r = 300 is stored as 44.
void gfx_quad_set_color(int vertex, Quad* quad, int r, int g, int b, int a) {
    quad->v[vertex & 3].diffuse = static_cast<u32>(a & 255) << 24 | static_cast<u32>(r & 255) << 16 |
                                  static_cast<u32>(g & 255) << 8 | static_cast<u32>(b & 255);
}

// Texel coordinates over a 256-wide tile: x = 128, w = 64 gives u from 0.5 to 0.75.
void gfx_quad_set_uv(Quad* quad, int x, int y, int w, int h) {
    float u0 = static_cast<float>(x) / 256.0f, u1 = static_cast<float>(x + w) / 256.0f;
    float v0 = static_cast<float>(y) / 256.0f, v1 = static_cast<float>(y + h) / 256.0f;
    quad->v[0].u = u0, quad->v[0].v = v0;
    quad->v[1].u = u1, quad->v[1].v = v0;
    quad->v[2].u = u0, quad->v[2].v = v1;
    quad->v[3].u = u1, quad->v[3].v = v1;
}

void gfx_quad_set_position(Quad* quad, s32 depth, int left, int top, int right, int bottom) {
    // Depth has no effect on the picture; its low 16 bits keep z inside 0..1.
    float z = static_cast<float>(static_cast<u32>(depth) & 0xFFFF) / 65536.0f;
    // The same 0.5 comes off both edges, so a quad from 10 to 20 still spans 10 pixels (9.5 to
    // 19.5).
    float l = static_cast<float>(left) - 0.5f, r = static_cast<float>(right) - 0.5f;
    float t = static_cast<float>(top) - 0.5f, b = static_cast<float>(bottom) - 0.5f;
    quad->v[0].x = l, quad->v[0].y = t;
    quad->v[1].x = r, quad->v[1].y = t;
    quad->v[2].x = l, quad->v[2].y = b;
    quad->v[3].x = r, quad->v[3].y = b;
    for (QuadVertex& v : quad->v) {
        v.z = z;
        v.rhw = 1.0f;
    }
}

void gfx_push_quad(const Quad* quad, PlatTexture* texture) {
    // The capture sees each quad in push order, before any flush it causes.
    if (g_quad_capture != nullptr) g_quad_capture(*quad, texture);
    // A change of texture draws what was batched under the old one first, since one draw call uses
    // one bound texture.
    if (texture != g_batch_texture) {
        gfx_flush_quads();
        plat_device_set_texture(g_device, 0, texture);
        g_batch_texture = texture;
    }
    // 865 quads make 3,460 vertices, so every index written below fits in u16.
    if (g_quad_vertex_count + 4 > kBatchVertices) {
        // A full batch is drawn first; the texture stays bound for this quad.
        PlatTexture* keep = g_batch_texture;
        gfx_flush_quads();
        // gfx_flush_quads unbinds the texture, so it is bound again for this quad.
        plat_device_set_texture(g_device, 0, keep);
        g_batch_texture = keep;
    }
    s32 b = g_quad_vertex_count;
    u16* idx = g_quad_indices + g_quad_index_count;
    // Triangles (0,1,2) and (3,2,1) over top-left, top-right, bottom-left, bottom-right.
    idx[0] = static_cast<u16>(b), idx[1] = static_cast<u16>(b + 1), idx[2] = static_cast<u16>(b + 2);
    idx[3] = static_cast<u16>(b + 3), idx[4] = static_cast<u16>(b + 2), idx[5] = static_cast<u16>(b + 1);
    for (int i = 0; i < 4; ++i) g_quad_vertices[b + i] = quad->v[i];
    g_quad_vertex_count += 4;
    g_quad_index_count += 6;
}

void gfx_flush_quads() {
    // An empty batch returns before the unbind below, which is why gfx_release_texture checks the
    // binding again afterwards.
    if (g_quad_vertex_count == 0) return;
    plat_device_set_vertex_shader(g_device, PLAT_FVF_XYZRHW_DIFFUSE_TEX1);
    // Primitive count is vertices / 2, as four vertices give two triangles: 12 vertices draw 6
    // triangles.
    plat_device_draw_indexed_up(g_device, PLAT_PT_TRIANGLELIST, 0, static_cast<u32>(g_quad_vertex_count),
                                static_cast<u32>(g_quad_vertex_count / 2), g_quad_indices, PLAT_FMT_INDEX16,
                                g_quad_vertices, sizeof(QuadVertex));
    g_quad_vertex_count = 0;
    g_quad_index_count = 0;
    if (g_batch_texture != nullptr) {
        plat_device_set_texture(g_device, 0, nullptr);
        g_batch_texture = nullptr;
    }
}

void gfx_release_texture(PlatTexture* texture) {
    if (texture == nullptr) return;
    if (texture == g_batch_texture) {
        gfx_flush_quads();
        if (g_batch_texture != nullptr) {  // bound with no quad yet: nothing to draw, only to let go of
            plat_device_set_texture(g_device, 0, nullptr);
            g_batch_texture = nullptr;
        }
    }
    plat_texture_release(texture);
}

// The add goes through u32 so the step past the largest s32 wraps to the smallest with defined
// behaviour.
void gfx_advance_depth() { g_depth_counter = static_cast<s32>(static_cast<u32>(g_depth_counter) + 1u); }

void gfx_draw_fill_sprite(const Sprite* s) {
    Quad quad = {};
    for (int i = 0; i < 4; ++i) gfx_quad_set_color(i, &quad, s->r, s->g, s->b, s->a);
    gfx_quad_set_position(&quad, g_depth_counter, s->x, s->y, s->x + s->w, s->y + s->h);
    // A null texture still differs from a bound one, so a pending textured batch is drawn first.
    gfx_push_quad(&quad, nullptr);
    gfx_advance_depth();
}
