// The drawing device: adapter and display modes, texture formats, 256x256
// textures with lock/unlock, the fixed render states and indexed triangle
// lists of pre-transformed vertices, clear, present and reset.
//
// Both backends draw with the same software rasteriser into a 640x480 frame
// in memory; present hands the finished frame to the window thread
// (plat_present_frame). Results follow the game's expectations: true/non-null
// on success, false/null on failure.
#pragma once

#include "plat_types.h"

// Pixel formats by their classic numbers.
enum : u32 {
    PLAT_FMT_UNKNOWN = 0,
    PLAT_FMT_R8G8B8 = 20,
    PLAT_FMT_A8R8G8B8 = 21,
    PLAT_FMT_X8R8G8B8 = 22,
    PLAT_FMT_R5G6B5 = 23,
    PLAT_FMT_X1R5G5B5 = 24,
    PLAT_FMT_A1R5G5B5 = 25,
    PLAT_FMT_A4R4G4B4 = 26,
    PLAT_FMT_R3G3B2 = 27,
    PLAT_FMT_A8R3G3B2 = 29,
    PLAT_FMT_X4R4G4B4 = 30,
    PLAT_FMT_INDEX16 = 101,
};

enum : u32 { PLAT_DEVTYPE_HAL = 1, PLAT_DEVTYPE_REF = 2 };
enum : u32 { PLAT_CREATE_SOFTWARE_VERTEXPROCESSING = 0x20, PLAT_CREATE_HARDWARE_VERTEXPROCESSING = 0x40 };
enum : u32 { PLAT_RTYPE_TEXTURE = 3 };
enum : u32 { PLAT_POOL_DEFAULT = 0, PLAT_POOL_MANAGED = 1 };
enum : u32 { PLAT_PT_TRIANGLELIST = 4 };
enum : u32 { PLAT_CLEAR_TARGET = 1 };
// Vertex layout of pre-transformed, coloured, single-textured vertices:
// f32 x, y, z, rhw; u32 diffuse (ARGB); f32 u, v (28 bytes).
enum : u32 { PLAT_FVF_XYZRHW_DIFFUSE_TEX1 = 0x144 };

// Render states, texture stage states and their values (classic numbering).
enum : u32 {
    PLAT_RS_ZENABLE = 7,
    PLAT_RS_SRCBLEND = 19,
    PLAT_RS_DESTBLEND = 20,
    PLAT_RS_CULLMODE = 22,
    PLAT_RS_ALPHABLENDENABLE = 27,
    PLAT_RS_SPECULARENABLE = 29,
    PLAT_RS_LIGHTING = 137,
    PLAT_RS_COLORVERTEX = 141,
};
enum : u32 { PLAT_BLEND_ONE = 2, PLAT_BLEND_SRCALPHA = 5, PLAT_BLEND_INVSRCALPHA = 6 };
enum : u32 { PLAT_CULL_NONE = 1, PLAT_CULL_CW = 2, PLAT_CULL_CCW = 3 };
enum : u32 {
    PLAT_TSS_COLOROP = 1,
    PLAT_TSS_COLORARG1 = 2,
    PLAT_TSS_COLORARG2 = 3,
    PLAT_TSS_ALPHAOP = 4,
    PLAT_TSS_ALPHAARG1 = 5,
    PLAT_TSS_ALPHAARG2 = 6,
    PLAT_TSS_MAGFILTER = 16,
    PLAT_TSS_MINFILTER = 17,
};
enum : u32 { PLAT_TOP_MODULATE = 4 };
enum : u32 { PLAT_TA_DIFFUSE = 0, PLAT_TA_TEXTURE = 2 };
enum : u32 { PLAT_TEXF_POINT = 1 };

// One display mode of the adapter.
struct PlatDisplayMode {
    u32 width = 0;
    u32 height = 0;
    u32 refresh_rate = 0;
    u32 format = PLAT_FMT_UNKNOWN;
};

// Presentation parameters of a windowed device (the fields the game sets).
struct PlatPresentParams {
    u32 back_buffer_width = 0;
    u32 back_buffer_height = 0;
    u32 back_buffer_format = PLAT_FMT_UNKNOWN;
    u32 back_buffer_count = 0;
    u32 multi_sample_type = 0;
    u32 swap_effect = 0;          // 1: discard
    void* device_window = nullptr;
    s32 windowed = 0;
    s32 enable_auto_depth_stencil = 0;
    u32 auto_depth_stencil_format = 0;
    u32 flags = 0;                // 1: lockable back buffer
    u32 fullscreen_refresh_rate = 0;
    u32 fullscreen_presentation_interval = 0;
};

struct PlatViewport {
    u32 x = 0, y = 0, width = 0, height = 0;
    float min_z = 0.0f, max_z = 1.0f;
};

struct PlatLockedRect {
    s32 pitch = 0;      // bytes per row
    void* bits = nullptr;
};

struct PlatAdapter;  // the device factory (one per run)
struct PlatDevice;   // the one rendering device
struct PlatTexture;  // a 256x256 texture in CPU memory

// --- the adapter ---
PlatAdapter* plat_adapter_create(u32 sdk_version);
void plat_adapter_release(PlatAdapter* adapter);
// Whether a device of the type can be made at all (the capability query).
bool plat_adapter_get_caps(PlatAdapter* adapter, u32 ordinal, u32 device_type);
bool plat_adapter_get_display_mode(PlatAdapter* adapter, u32 ordinal, PlatDisplayMode* out);
u32 plat_adapter_mode_count(PlatAdapter* adapter, u32 ordinal);
bool plat_adapter_enum_mode(PlatAdapter* adapter, u32 ordinal, u32 index, PlatDisplayMode* out);
bool plat_adapter_check_format(PlatAdapter* adapter, u32 ordinal, u32 device_type, u32 adapter_format,
                               u32 usage, u32 resource_type, u32 check_format);
// Null when the device cannot be created.
PlatDevice* plat_adapter_create_device(PlatAdapter* adapter, u32 ordinal, u32 device_type, void* window,
                                       u32 flags, const PlatPresentParams* params);

// --- the desktop as the display settings report it ---
struct PlatDesktopMode {
    u32 width = 0, height = 0;
    u32 bits_per_pixel = 0;
    u32 refresh_rate = 0;
};
// The desktop's vertical refresh rate in Hz (0 when unknown).
u32 plat_desktop_refresh_rate();
// Display settings of the primary display by index (false past the last one).
bool plat_enum_display_settings(u32 index, PlatDesktopMode* out);

// --- the device ---
void plat_device_release(PlatDevice* device);
bool plat_device_set_viewport(PlatDevice* device, const PlatViewport* viewport);
// Clears the whole target (no rectangles) to argb.
bool plat_device_clear(PlatDevice* device, u32 flags, u32 argb, float z, u32 stencil);
bool plat_device_begin_scene(PlatDevice* device);
bool plat_device_end_scene(PlatDevice* device);
bool plat_device_set_render_state(PlatDevice* device, u32 state, u32 value);
bool plat_device_set_texture_stage_state(PlatDevice* device, u32 stage, u32 state, u32 value);
bool plat_device_set_texture(PlatDevice* device, u32 stage, PlatTexture* texture);
bool plat_device_set_vertex_shader(PlatDevice* device, u32 fvf);
// Draws an indexed triangle list from the caller's memory (vertices in the
// PLAT_FVF_XYZRHW_DIFFUSE_TEX1 layout, stride bytes apart).
bool plat_device_draw_indexed_up(PlatDevice* device, u32 primitive_type, u32 min_index, u32 vertex_count,
                                 u32 triangle_count, const u16* indices, u32 index_format,
                                 const void* vertices, u32 stride);
// Hands the back buffer to the window thread. False while the device is lost.
// The back buffer keeps the frame until the next clear or drawing, so a still
// frame is presented again without drawing it.
bool plat_device_present(PlatDevice* device);
bool plat_device_reset(PlatDevice* device, const PlatPresentParams* params);
// The back buffer (640x480 ARGB), read by tests and tools.
u32* plat_device_back_buffer(PlatDevice* device);

// --- textures (callable from any thread; CPU memory) ---
PlatTexture* plat_device_create_texture(PlatDevice* device, u32 width, u32 height, u32 levels, u32 usage,
                                        u32 format, u32 pool);
void plat_texture_release(PlatTexture* texture);
bool plat_texture_lock(PlatTexture* texture, u32 level, PlatLockedRect* out);
bool plat_texture_unlock(PlatTexture* texture, u32 level);
u32 plat_texture_format(const PlatTexture* texture);
// A count that changes whenever any texture is made, released or unlocked
// (its texels may have changed): what a frame drew from is then out of date.
u32 plat_texture_generation();
