// Stand-in for the graphics device: always there; the desktop mode is the platform's.
#include "gfx/gfx_device.h"
#include "plat_window.h"

namespace {
// The one display mode record, filled from the desktop.
GfxDisplayMode g_display_mode;
}

// Always reports success after reading the desktop mode.
int gfx_init_direct3d() {
    gfx_query_desktop_mode();
    return 0;
}
void gfx_release_direct3d() {}
// Reports success without doing anything.
int gfx_reset_device() { return 1; }

int gfx_query_desktop_mode() {
    int width = 0, height = 0;
    plat_desktop_size(&width, &height);
    g_display_mode.width = static_cast<u32>(width);
    g_display_mode.height = static_cast<u32>(height);
    g_display_mode.bits_per_pixel = static_cast<u32>(plat_desktop_depth());
    return 1;
}

// Keeps the desktop's depth and takes the asked size as given, always succeeding: asking 640x480
// on a 1920x1080 32-bit desktop gives 640x480 at 32 bits.
int gfx_find_display_mode(int width, int height, GfxDisplayMode* out) {
    *out = g_display_mode;
    out->width = static_cast<u32>(width);
    out->height = static_cast<u32>(height);
    return 1;
}

GfxDisplayMode* gfx_get_display_mode() { return &g_display_mode; }
