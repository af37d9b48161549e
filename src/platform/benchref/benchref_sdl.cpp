// The benchmarks' reference renderer: SDL2's software renderer on a surface.
#include <SDL.h>

#include <cstring>
#include <vector>

#include "testing/plat_bench_reference.h"

// Owns the surface, the renderer and every added texture; the vertex and index vectors are reused
// across draws.
struct PlatReferenceRenderer {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::vector<SDL_Texture*> textures;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

// Draws in software into a 640x480 ARGB surface; on failure the partly built renderer is destroyed
// and null returned.
PlatReferenceRenderer* plat_reference_create() {
    auto* r = new PlatReferenceRenderer;
    r->surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_ARGB8888);
    r->renderer = r->surface != nullptr ? SDL_CreateSoftwareRenderer(r->surface) : nullptr;
    if (r->renderer == nullptr) {
        plat_reference_destroy(r);
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(r->renderer, SDL_BLENDMODE_BLEND);
    return r;
}

// Accepts null. Textures go before the renderer that created them, and the surface last.
void plat_reference_destroy(PlatReferenceRenderer* r) {
    if (r == nullptr) return;
    for (SDL_Texture* t : r->textures) SDL_DestroyTexture(t);
    if (r->renderer != nullptr) SDL_DestroyRenderer(r->renderer);
    if (r->surface != nullptr) SDL_FreeSurface(r->surface);
    delete r;
}

// Textures are always 256x256 ARGB, so argb must hold 65536 pixels at 1024 bytes a row. Returns
// the texture's index for draw calls, or -1.
int plat_reference_add_texture(PlatReferenceRenderer* r, const u32* argb) {
    SDL_Texture* t = SDL_CreateTexture(r->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 256, 256);
    if (t == nullptr) return -1;
    SDL_UpdateTexture(t, nullptr, argb, 256 * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    r->textures.push_back(t);
    return static_cast<int>(r->textures.size()) - 1;
}

// 0x80FF0000 gives red 255, green 0, blue 0 and alpha 128.
void plat_reference_clear(PlatReferenceRenderer* r, u32 argb) {
    SDL_SetRenderDrawColor(r->renderer, static_cast<u8>(argb >> 16), static_cast<u8>(argb >> 8),
                           static_cast<u8>(argb), static_cast<u8>(argb >> 24));
    SDL_RenderClear(r->renderer);
}

// Vertices are 28 bytes: floats 0 and 1 the position, a packed ARGB colour at byte 16, floats 5
// and 6 the texture coordinates; floats 2 and 3 are not read. Positions move by half a pixel.
void plat_reference_draw_quads(PlatReferenceRenderer* r, int texture, const void* vertices, int quad_count) {
    const u8* p = static_cast<const u8*>(vertices);
    r->vertices.resize(static_cast<size_t>(quad_count) * 4);
    r->indices.resize(static_cast<size_t>(quad_count) * 6);
    for (int i = 0; i < quad_count * 4; ++i) {
        float f[7];
        std::memcpy(f, p + i * 28, 28);
        u32 d;
        std::memcpy(&d, p + i * 28 + 16, 4);
        SDL_Vertex& v = r->vertices[i];
        v.position = {f[0] + 0.5f, f[1] + 0.5f};
        v.color = {static_cast<u8>(d >> 16), static_cast<u8>(d >> 8), static_cast<u8>(d), static_cast<u8>(d >> 24)};
        v.tex_coord = {f[5], f[6]};
    }
    // Each quad's four vertices form triangles (0, 1, 2) and (3, 2, 1), so vertices 0 and 3 are
    // opposite corners; quad 1 gives 4, 5, 6, 7, 6, 5.
    for (int q = 0; q < quad_count; ++q) {
        int b = q * 4;
        int* idx = &r->indices[static_cast<size_t>(q) * 6];
        idx[0] = b, idx[1] = b + 1, idx[2] = b + 2, idx[3] = b + 3, idx[4] = b + 2, idx[5] = b + 1;
    }
    // An index outside the added textures draws the quads with vertex colour only.
    SDL_Texture* t = texture >= 0 && texture < static_cast<int>(r->textures.size()) ? r->textures[texture] : nullptr;
    SDL_RenderGeometry(r->renderer, t, r->vertices.data(), quad_count * 4, r->indices.data(), quad_count * 6);
}
