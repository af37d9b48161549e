// The drawing device and the display queries: start-up, texture formats,
// reset, release, and the desktop display-mode record.
#pragma once

#include "plat_device.h"
#include "plat_types.h"

// The desktop's display mode as the display-mode switches use it.
struct GfxDisplayMode {
    u32 width = 0;
    u32 height = 0;
    u32 bits_per_pixel = 0;
    u32 frequency = 0;  // 0 where the system does not report it
};

struct TextureFormatInfo {
    u32 format;
    char name[20];
};

constexpr int kTextureFormatCandidates = 10;

// Program lifetime: made by gfx_init_direct3d, freed by gfx_release_direct3d.
extern GfxDisplayMode g_display_mode;
extern PlatAdapter* g_d3d;
extern PlatDevice* g_device;
extern u32 g_device_type;
extern PlatPresentParams g_present_params;
extern const TextureFormatInfo g_texture_format_table[kTextureFormatCandidates];
extern TextureFormatInfo* g_texture_formats;
extern int g_texture_format_count;
extern u32 g_picture_texture_format;
extern u32 g_glyph_texture_format;

// 0 on success; 4 no device, 5 no usable texture format (after the message box).
int gfx_init_direct3d();
int gfx_create_device(int width, int height);
int gfx_fill_present_params(PlatPresentParams* params);
int gfx_probe_texture_formats();
int gfx_try_picture_texture_format(u32 format);
int gfx_try_glyph_texture_format(u32 format);
int gfx_reset_device();
void gfx_release_direct3d();
// Refreshes the desktop mode record; always 1.
int gfx_query_desktop_mode();
// Fills out with the first width x height mode at the desktop's depth; 0 when there is none.
int gfx_find_display_mode(int width, int height, GfxDisplayMode* out);
// The desktop mode record.
GfxDisplayMode* gfx_get_display_mode();
