// The software device: states, drawing into the back buffer, present and reset.
#include <algorithm>

#include "plat_window.h"
#include "soft/soft_config.h"
#include "soft/soft_objects.h"
#include "soft/soft_raster.h"

namespace soft {

void set_default_states(PlatDevice* d) {
    // Every render state is zeroed first, then those that drawing reads are set; reset calls this
    // too, so a reset device draws like a new one.
    std::fill(std::begin(d->render_states), std::end(d->render_states), 0u);
    d->render_states[PLAT_RS_CULLMODE] = PLAT_CULL_CCW;
    d->render_states[PLAT_RS_ALPHABLENDENABLE] = 0;
    d->render_states[PLAT_RS_SRCBLEND] = PLAT_BLEND_ONE;
    d->render_states[PLAT_RS_DESTBLEND] = 1;  // zero
    d->render_states[PLAT_RS_LIGHTING] = 1;
    d->render_states[PLAT_RS_ZENABLE] = 1;
}

// Pending clear rows are filled in now because the caller reads or writes the whole buffer;
// marking it changed makes the next present send it as a new frame.
u32* settled_back_buffer(PlatDevice* device) {
    device->changed = true;  // its holder may write it
    pending_clear_settle_all(device->clear, device->back_buffer.data(), kFrameWidth);
    return device->back_buffer.data();
}

}  // namespace soft

namespace {

// Only the one blend the game uses is drawn as blending; anything else overwrites.
bool blending(const PlatDevice* d) {
    // Any other pairing, or blending switched off, draws opaque.
    return d->render_states[PLAT_RS_ALPHABLENDENABLE] != 0 &&
           d->render_states[PLAT_RS_SRCBLEND] == PLAT_BLEND_SRCALPHA &&
           d->render_states[PLAT_RS_DESTBLEND] == PLAT_BLEND_INVSRCALPHA;
}

}  // namespace

void plat_device_release(PlatDevice* device) { delete device; }

bool plat_device_set_viewport(PlatDevice* device, const PlatViewport* viewport) {
    if (device == nullptr || viewport == nullptr) return false;
    // The viewport must lie inside the frame: with a frame 640 wide, x 600 with width 100 ends at
    // 700 and is refused, leaving the old viewport.
    if (viewport->x + viewport->width > static_cast<u32>(kFrameWidth) ||
        viewport->y + viewport->height > static_cast<u32>(kFrameHeight))
        return false;
    device->viewport = *viewport;
    return true;
}

bool plat_device_clear(PlatDevice* device, u32 flags, u32 argb, float, u32) {
    if (device == nullptr) return false;
    // Carried out row by row as drawing goes: pixels that an opaque picture covers are never cleared.
    if (flags & PLAT_CLEAR_TARGET) {
        // Only the target flag is acted on; the depth and stencil arguments are ignored, and a
        // clear without the target flag still answers true.
        soft::pending_clear_start(device->clear, argb, kFrameHeight);
        device->changed = true;
    }
    return true;
}

// Scene brackets do nothing beyond checking the device.
bool plat_device_begin_scene(PlatDevice* device) { return device != nullptr; }
bool plat_device_end_scene(PlatDevice* device) { return device != nullptr; }

bool plat_device_set_render_state(PlatDevice* device, u32 state, u32 value) {
    // A state index out of range is refused rather than stored; only texture stage 0 exists.
    if (device == nullptr || state >= 256) return false;
    device->render_states[state] = value;
    return true;
}

bool plat_device_set_texture_stage_state(PlatDevice* device, u32 stage, u32 state, u32 value) {
    if (device == nullptr || stage != 0 || state >= 32) return false;
    device->stage_states[state] = value;
    return true;
}

bool plat_device_set_texture(PlatDevice* device, u32 stage, PlatTexture* texture) {
    if (device == nullptr || stage != 0) return false;
    // The pointer is only kept, not owned; reset drops it, and null draws untextured.
    device->texture = texture;
    return true;
}

bool plat_device_set_vertex_shader(PlatDevice* device, u32 fvf) {
    if (device == nullptr) return false;
    device->fvf = fvf;
    return true;
}

bool plat_device_draw_indexed_up(PlatDevice* device, u32 primitive_type, u32, u32 vertex_count,
                                 u32 triangle_count, const u16* indices, u32 index_format,
                                 const void* vertices, u32 stride) {
    // Only indexed 16-bit triangle lists in the pre-transformed, coloured, single-texture vertex
    // format are drawn; strides shorter than 28 bytes are refused.
    if (device == nullptr || primitive_type != PLAT_PT_TRIANGLELIST || index_format != PLAT_FMT_INDEX16 ||
        indices == nullptr || vertices == nullptr || stride < 28 || device->fvf != PLAT_FVF_XYZRHW_DIFFUSE_TEX1)
        return false;
    device->changed = true;
    soft::RasterTarget target;
    target.pixels = device->back_buffer.data();
    target.width = kFrameWidth;
    target.height = kFrameHeight;
    // Clipping follows the viewport, and the pending clear is handed over so that rows are cleared
    // as the triangles reach them.
    target.clip_x0 = static_cast<int>(device->viewport.x);
    target.clip_y0 = static_cast<int>(device->viewport.y);
    target.clip_x1 = static_cast<int>(device->viewport.x + device->viewport.width);
    target.clip_y1 = static_cast<int>(device->viewport.y + device->viewport.height);
    target.pending = &device->clear;
    soft::RasterState state;
    state.blend = blending(device);
    state.cull = device->render_states[PLAT_RS_CULLMODE];
    if (device->texture == nullptr) {
        soft::draw_triangles(target, state, nullptr, vertices, stride, vertex_count, indices, triangle_count);
        return true;
    }
    // The texture's lock is held through the draw, so its texels and opaque count stay as they
    // were read.
    std::lock_guard<std::mutex> hold(device->texture->mutex);
    state.opaque_texels = soft::texture_opaque_texels(device->texture);
    soft::draw_triangles(target, state, soft::texture_texels(device->texture), vertices, stride, vertex_count,
                         indices, triangle_count);
    return true;
}

bool plat_device_present(PlatDevice* device) {
    // An injected failure is taken before anything else, so a failed present leaves the buffer and
    // its pending clear untouched.
    if (device == nullptr || soft::take_failure(&HeadlessDeviceConfig::present_failures)) return false;
    // changed is read before settling, because settled_back_buffer sets it; clearing it afterwards
    // sends an untouched next frame to plat_present_unchanged_frame.
    const bool changed = device->changed;
    const u32* frame = soft::settled_back_buffer(device);
    device->changed = false;
    if (changed) plat_present_frame(frame);
    else plat_present_unchanged_frame(frame);  // a frame presented again untouched
    return true;
}

bool plat_device_reset(PlatDevice* device, const PlatPresentParams* params) {
    if (device == nullptr || params == nullptr || soft::take_failure(&HeadlessDeviceConfig::reset_failures))
        return false;
    // Reset restores the params, default states, a full-frame viewport and no texture; changed
    // makes the next present send a whole frame.
    device->params = *params;
    soft::set_default_states(device);
    device->changed = true;
    device->texture = nullptr;
    device->viewport = PlatViewport{0, 0, kFrameWidth, kFrameHeight, 0.0f, 1.0f};
    return true;
}

u32* plat_device_back_buffer(PlatDevice* device) {
    // Handing out the buffer settles pending clears first, so the caller sees finished pixels.
    return device != nullptr ? soft::settled_back_buffer(device) : nullptr;
}
