// Graphics and text's per-run state put back to a first start's values.
#include "gfx/gfx_run_state.h"

#include "gfx/gfx_anims.h"
#include "gfx/gfx_device.h"
#include "gfx/gfx_particles.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_quad_batch.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_glyph_cache.h"
#include "gfx/txt_layout.h"

namespace {
// Names of the state this subsystem puts back, handed out through gfx_run_state; the batch counts
// and g_batch_texture are set directly in give_back_what_was_made, not through
// reset_to_first_start.
constexpr const char* kResetNames[] = {
    "g_anim_slots",       "g_anim_data",             "g_anim_data_owned",      "g_display_mode",
    "g_d3d",              "g_device",                "g_device_type",          "g_present_params",
    "g_texture_formats",  "g_texture_format_count",  "g_picture_texture_format", "g_glyph_texture_format",
    "g_back_buffer_width", "g_back_buffer_height",   "g_fall_particles",       "g_sway_particles",
    "g_arc_particles",    "g_fall_particle_counts",  "g_sway_particle_counts", "g_particle_stop_mode",
    "g_running",          "g_picture_slots",         "g_mask_picture_copy",    "g_mask_picture_copy_bytes",
    "g_mask_picture_number", "g_mask_refusal_said",  "g_quad_vertices",        "g_quad_indices",
    "g_quad_vertex_count", "g_quad_index_count",     "g_batch_texture",        "g_depth_counter",
    "g_quad_capture",     "g_inputs_after_last",     "g_inputs_before",        "g_scene_still",
    "g_sprites",          "g_effects_unskippable",   "g_strip_progress",       "g_character_layers_drawn",
    "g_font_ready",       "g_build",                 "g_pages_in_memory",      "g_text_appearing",
    "g_glyph_textures",   "g_compact_lines",         "g_fs_pen_x",             "g_fs_pen_y",
    "g_fs_text_y",        "g_glyph_overflow_reported", "g_owner",              "g_place",
    "g_depth",            "g_text",                  "g_length",               "g_bad_bytes",
    "g_first_bad",        "g_reported",              "g_reported_count",       "g_reported_next",
};
// State kept across runs, each entry paired with the reason it needs no reset.
constexpr ProcessStateEntry kProcessNames[] = {
    {"g_alpha_upload_buffer", "scratch: every re-upload writes the tiles it uploads before reading them"},
};

// The textures, animations and device a run left made are given back, the
// quads batched for a frame no one will see dropped first.
void give_back_what_was_made() {
    // With no pending quads and no batch texture, a flush during the releases below draws nothing,
    // and no texture being released is taken as still bound.
    g_quad_vertex_count = 0;
    g_quad_index_count = 0;
    g_batch_texture = nullptr;
    // Pictures and animations are released before gfx_release_direct3d, while the device their
    // textures belong to still exists.
    gfx_release_picture_textures();
    for (int slot = 0; slot < kAnimSlotCount; ++slot) gfx_release_anim(slot);
    gfx_release_direct3d();
    txt_close_glyph_font();
}
}  // namespace

void gfx_reset_run_state() {
    // Giving back comes first: the resets below would lose the pointers to what must be released.
    give_back_what_was_made();
    // The anim slots are cleared only after each was released above.
    gfx_clear_anims();
    // Shared tables are put back here; each file's private state is put back by its own reset call
    // below.
    reset_to_first_start(g_quad_vertices);
    reset_to_first_start(g_quad_indices);
    reset_to_first_start(g_depth_counter);
    reset_to_first_start(g_quad_capture);
    reset_to_first_start(g_sprites);
    reset_to_first_start(g_effects_unskippable);
    reset_to_first_start(g_strip_progress);
    reset_to_first_start(g_character_layers_drawn);
    reset_to_first_start(g_fall_particles);
    reset_to_first_start(g_sway_particles);
    reset_to_first_start(g_arc_particles);
    reset_to_first_start(g_fall_particle_counts);
    reset_to_first_start(g_sway_particle_counts);
    reset_to_first_start(g_particle_stop_mode);
    reset_to_first_start(g_font_ready);
    reset_to_first_start(g_text_appearing);
    reset_to_first_start(g_glyph_textures);
    reset_to_first_start(g_compact_lines);
    reset_to_first_start(g_fs_pen_x);
    reset_to_first_start(g_fs_pen_y);
    reset_to_first_start(g_fs_text_y);
    gfx_reset_device_state();
    gfx_reset_particles_state();
    gfx_reset_pictures_state();
    // Clears the still-scene record, so the first frame of the new run is drawn rather than
    // presented again.
    gfx_reset_render_state();
    txt_reset_glyph_cache_state();
    txt_reset_layout_state();
    txt_reset_text_errors_state();
}

// Bundles the subsystem name, its reset function and both name tables.
SubsystemState gfx_run_state() { return {"gfx", gfx_reset_run_state, kResetNames, kProcessNames}; }
