// Graphics and text's process-wide state: its reset to a first start's values.
#pragma once

#include "app/app_run_state.h"

// Per run: the pictures, animations, sprites and particles, the quad batch,
// the device and its formats (given back when made), the glyph cache and the
// text layout and its fault reports as a fresh process holds them.
void gfx_reset_run_state();
SubsystemState gfx_run_state();

// The state of one file each, kept there.
void gfx_reset_device_state();     // gfx_device.cpp
void gfx_reset_particles_state();  // gfx_particles.cpp
void gfx_reset_pictures_state();   // gfx_pictures.cpp
void gfx_reset_render_state();     // gfx_render.cpp
void txt_reset_glyph_cache_state();  // txt_glyph_cache.cpp
void txt_reset_layout_state();       // txt_layout.cpp
void txt_reset_text_errors_state();  // txt_text_errors.cpp
