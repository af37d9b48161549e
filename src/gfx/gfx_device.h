// The graphics device and the desktop display mode.
#pragma once

#include "plat_types.h"

// The desktop's display mode as the display-mode switches use it.
struct GfxDisplayMode {
    u32 width = 0;
    u32 height = 0;
    u32 bits_per_pixel = 0;
    u32 frequency = 0;
};

// 0 on success, nonzero after showing its own message.
int gfx_init_direct3d();
void gfx_release_direct3d();
// 1 when the device was reset for the new desktop.
int gfx_reset_device();
// Refreshes the desktop mode record; always 1.
int gfx_query_desktop_mode();
// Fills out with the width x height mode at the desktop's depth; 0 when there is none.
int gfx_find_display_mode(int width, int height, GfxDisplayMode* out);
// The desktop mode record.
GfxDisplayMode* gfx_get_display_mode();
