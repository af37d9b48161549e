// Graphics start-up: the adapter, the device and its presentation parameters,
// the texture formats, reset and release, and the desktop display mode.
#include "gfx/gfx_device.h"

#include <cstring>
#include <new>

#include "plat_window.h"
#include "gfx/gfx_run_state.h"

// Program lifetime (see gfx_device.h).
GfxDisplayMode g_display_mode;
// The adapter is created anew by each gfx_create_device and released by gfx_release_direct3d.
PlatAdapter* g_d3d = nullptr;
PlatDevice* g_device = nullptr;
// The type of the device that was actually created. gfx_probe_texture_formats checks formats
// against it.
u32 g_device_type = PLAT_DEVTYPE_HAL;
PlatPresentParams g_present_params;
// A heap array holding the rows of g_texture_format_table that the adapter accepts, in table
// order. g_texture_format_count counts them.
TextureFormatInfo* g_texture_formats = nullptr;
int g_texture_format_count = 0;
// Changed only by try_format, and only to a format found in g_texture_formats.
u32 g_picture_texture_format = PLAT_FMT_A8R8G8B8;
u32 g_glyph_texture_format = PLAT_FMT_A4R4G4B4;

// The order of this table is the probe order and the order of g_texture_formats.
const TextureFormatInfo g_texture_format_table[kTextureFormatCandidates] = {
    {PLAT_FMT_A8R8G8B8, "D3DFMT_A8R8G8B8"}, {PLAT_FMT_A4R4G4B4, "D3DFMT_A4R4G4B4"},
    {PLAT_FMT_A8R3G3B2, "D3DFMT_A8R3G3B2"}, {PLAT_FMT_A1R5G5B5, "D3DFMT_A1R5G5B5"},
    {PLAT_FMT_X8R8G8B8, "D3DFMT_X8R8G8B8"}, {PLAT_FMT_X4R4G4B4, "D3DFMT_X4R4G4B4"},
    {PLAT_FMT_X1R5G5B5, "D3DFMT_X1R5G5B5"}, {PLAT_FMT_R8G8B8, "D3DFMT_R8G8B8"},
    {PLAT_FMT_R5G6B5, "D3DFMT_R5G6B5"},     {PLAT_FMT_R3G3B2, "D3DFMT_R3G3B2"},
};

namespace {

constexpr u32 kSdkVersion = 220;
// The back-buffer size given to device creation, kept for every refill.
u32 g_back_buffer_width = 640;
u32 g_back_buffer_height = 480;

void error_box(const char* text, const char* caption) {
    plat_message_box(text, caption, PlatButtons::ok, PlatIcon::error);
}

// Device creation attempts in order: type and vertex processing.
struct CreateAttempt {
    u32 type;
    u32 flags;
};
// Tried in this order; the first device that is created wins. The reference device comes last.
constexpr CreateAttempt kCreateAttempts[] = {
    {PLAT_DEVTYPE_HAL, PLAT_CREATE_HARDWARE_VERTEXPROCESSING},
    {PLAT_DEVTYPE_HAL, PLAT_CREATE_SOFTWARE_VERTEXPROCESSING},
    {PLAT_DEVTYPE_REF, PLAT_CREATE_HARDWARE_VERTEXPROCESSING},
};

// True only when the OK button is chosen.
bool ask_for_reference_device() {
    // "Not Support HAL!" LF "このまま続行しますか。"
    static const char kText[] =
        "Not Support HAL!\n\x82\xb1\x82\xcc\x82\xdc\x82\xdc\x91\xb1\x8d\x73\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x42";
    return plat_message_box(kText, "Direct3D Error", PlatButtons::ok_cancel, PlatIcon::none) == PlatAnswer::ok;
}

// store is written only when format is in the probed list. Returns 1 on a match and 0 otherwise.
int try_format(u32 format, u32& store) {
    for (int i = 0; i < g_texture_format_count; ++i) {
        if (g_texture_formats[i].format == format) {
            store = format;
            return 1;
        }
    }
    return 0;
}

}  // namespace

// Returns 0 on success, 4 when no device is made and 5 when neither picture format is supported.
// If neither glyph format is listed, g_glyph_texture_format keeps its current value.
int gfx_init_direct3d() {
    gfx_query_desktop_mode();
    if (gfx_create_device(640, 480) == 0) {
        error_box("Direct3D Init Error", "error");
        return 4;
    }
    if (gfx_try_picture_texture_format(PLAT_FMT_A8R8G8B8) == 0 &&
        gfx_try_picture_texture_format(PLAT_FMT_A4R4G4B4) == 0) {
        error_box("Tex Format Error 1", "error");
        return 5;
    }
    if (gfx_try_glyph_texture_format(PLAT_FMT_A4R4G4B4) == 0) gfx_try_glyph_texture_format(PLAT_FMT_A8R8G8B8);
    return 0;
}

// The size is stored before gfx_fill_present_params, which reads it. When the hardware caps cannot
// be read, the user must agree before the reference caps are read. Returns 1 on success, 0 after
// showing an error box.
int gfx_create_device(int width, int height) {
    g_back_buffer_width = static_cast<u32>(width);
    g_back_buffer_height = static_cast<u32>(height);
    g_device_type = PLAT_DEVTYPE_HAL;
    if (g_d3d != nullptr) {
        plat_adapter_release(g_d3d);
        g_d3d = nullptr;
    }
    g_d3d = plat_adapter_create(kSdkVersion);
    if (g_d3d == nullptr) {
        error_box("Direct3D8 Object Create error!", "Direct3D Error");
        return 0;
    }
    if (!plat_adapter_get_caps(g_d3d, 0, PLAT_DEVTYPE_HAL)) {
        if (!ask_for_reference_device()) return 0;
        if (!plat_adapter_get_caps(g_d3d, 0, PLAT_DEVTYPE_REF)) {
            error_box("Not Support RefDriver!", "Direct3D Error");
            return 0;
        }
    }
    // Device creation needs the parameters. They are filled again once the device exists, and a
    // failure then is reported as a texture error.
    if (gfx_fill_present_params(&g_present_params) == 0) {
        error_box("Direct3D Not Initial!", "Direct3D Not Initial!");
        return 0;
    }
    for (const CreateAttempt& attempt : kCreateAttempts) {
        g_device = plat_adapter_create_device(g_d3d, 0, attempt.type, nullptr, attempt.flags, &g_present_params);
        if (g_device != nullptr) {
            g_device_type = attempt.type;
            break;
        }
    }
    if (g_device == nullptr) {
        error_box("Direct3D Not Initial Device!", "Direct3D Error");
        return 0;
    }
    if (gfx_fill_present_params(&g_present_params) == 0) {
        error_box("Not Texture Info", "Texture Error");
        return 0;
    }
    if (gfx_probe_texture_formats() == 0) {
        error_box("Not Texture List", "Texture Error");
        return 0;
    }
    // The viewport is 640x480 whatever size was asked for.
    PlatViewport viewport{0, 0, 640, 480, 0.0f, 1.0f};
    if (!plat_device_set_viewport(g_device, &viewport)) {
        error_box("Not View Port", "Not View Port");
        return 0;
    }
    // Clears the target to opaque black.
    plat_device_clear(g_device, PLAT_CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    return 1;
}

// Succeeds only when the adapter lists a mode with the back-buffer size in the desktop's format.
// On failure params is left untouched. The result is a windowed setup with the desktop format.
int gfx_fill_present_params(PlatPresentParams* params) {
    PlatDisplayMode desktop;
    if (!plat_adapter_get_display_mode(g_d3d, 0, &desktop)) return 0;
    u32 count = plat_adapter_mode_count(g_d3d, 0);
    bool found = false;
    for (u32 i = 0; i < count && !found; ++i) {
        PlatDisplayMode mode;
        if (!plat_adapter_enum_mode(g_d3d, 0, i, &mode)) continue;
        found = mode.width == g_back_buffer_width && mode.height == g_back_buffer_height &&
                mode.format == desktop.format;
    }
    if (!found) return 0;
    *params = PlatPresentParams{};
    params->back_buffer_width = g_back_buffer_width;
    params->back_buffer_height = g_back_buffer_height;
    params->back_buffer_format = desktop.format;
    params->back_buffer_count = 0;
    params->multi_sample_type = 0;
    params->swap_effect = 1;  // discard
    params->device_window = nullptr;
    params->windowed = 1;
    params->enable_auto_depth_stencil = 0;
    params->auto_depth_stencil_format = 0;
    params->flags = 1;  // lockable back buffer
    params->fullscreen_refresh_rate = 0;
    params->fullscreen_presentation_interval = 0;
    return 1;
}

// The count is reset before the allocation, so a failed allocation leaves 0 formats. Returns 0
// when the allocation fails or no candidate is accepted.
int gfx_probe_texture_formats() {
    g_texture_format_count = 0;
    delete[] g_texture_formats;
    g_texture_formats = new (std::nothrow) TextureFormatInfo[kTextureFormatCandidates];
    if (g_texture_formats == nullptr) return 0;
    for (const TextureFormatInfo& row : g_texture_format_table) {
        if (plat_adapter_check_format(g_d3d, 0, g_device_type, g_present_params.back_buffer_format, 0,
                                      PLAT_RTYPE_TEXTURE, row.format))
            g_texture_formats[g_texture_format_count++] = row;
    }
    return g_texture_format_count > 0 ? 1 : 0;
}

int gfx_try_picture_texture_format(u32 format) { return try_format(format, g_picture_texture_format); }
int gfx_try_glyph_texture_format(u32 format) { return try_format(format, g_glyph_texture_format); }

// Returns 0 without a device, otherwise 1 when the reset with the stored parameters succeeds.
int gfx_reset_device() {
    if (g_device == nullptr) return 0;
    return plat_device_reset(g_device, &g_present_params) ? 1 : 0;
}

// Releases the format list first, then the device, then the adapter.
void gfx_release_direct3d() {
    delete[] g_texture_formats;
    g_texture_formats = nullptr;
    g_texture_format_count = 0;
    if (g_device != nullptr) {
        plat_device_release(g_device);
        g_device = nullptr;
    }
    if (g_d3d != nullptr) {
        plat_adapter_release(g_d3d);
        g_d3d = nullptr;
    }
}

// Always returns 1. On other system versions the frequency stays 0 from the value-initialization.
int gfx_query_desktop_mode() {
    int width = 0, height = 0;
    plat_desktop_size(&width, &height);
    g_display_mode = GfxDisplayMode{};
    g_display_mode.width = static_cast<u32>(width);
    g_display_mode.height = static_cast<u32>(height);
    g_display_mode.bits_per_pixel = static_cast<u32>(plat_desktop_depth());
    // The refresh rate is read only on the two system versions that report it reliably.
    int major = 0, minor = 0;
    plat_os_version(&major, &minor);
    if (major == 5 && (minor == 0 || minor == 1)) g_display_mode.frequency = plat_desktop_refresh_rate();
    return 1;
}

// Takes the first enumerated mode with this size and the desktop's depth. The frequency is copied
// from the desktop, not from the mode. out is untouched when nothing matches.
int gfx_find_display_mode(int width, int height, GfxDisplayMode* out) {
    PlatDesktopMode mode;
    for (u32 i = 0; plat_enum_display_settings(i, &mode); ++i) {
        if (mode.width != static_cast<u32>(width) || mode.height != static_cast<u32>(height) ||
            mode.bits_per_pixel != g_display_mode.bits_per_pixel)
            continue;
        out->width = mode.width;
        out->height = mode.height;
        out->bits_per_pixel = mode.bits_per_pixel;
        out->frequency = g_display_mode.frequency;
        return 1;
    }
    return 0;
}

GfxDisplayMode* gfx_get_display_mode() { return &g_display_mode; }

// Restores the first-start values of the settings. The adapter, the device and the format list are
// left as they are.
void gfx_reset_device_state() {
    reset_to_first_start(g_display_mode);
    reset_to_first_start(g_present_params);
    g_device_type = PLAT_DEVTYPE_HAL;
    g_picture_texture_format = PLAT_FMT_A8R8G8B8;
    g_glyph_texture_format = PLAT_FMT_A4R4G4B4;
    g_back_buffer_width = 640;
    g_back_buffer_height = 480;
}
