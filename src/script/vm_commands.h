// Every command handler of the opcode table, grouped by the concern that holds it.
#pragma once

#include "plat_types.h"

// Flow and waits (vm_flow.cpp).
void cmd_code_error();
void cmd_call();
void cmd_return();
void cmd_jump();
void cmd_if();
void cmd_else();
void cmd_endif();
void cmd_wait();
void cmd_wait_click();
void cmd_wait_input();
void cmd_end();

// Variables (vm_variable_commands.cpp).
void cmd_let();
void cmd_set();
void cmd_add();
void cmd_random();

// Names and messages.
void cmd_set_voice();
void cmd_store_text();
void cmd_window_hide();
void cmd_lipsync();

// Full-screen text.
void cmd_fs_begin();
void cmd_fs_end();
void cmd_fs_newline();
void cmd_fs_page();
void cmd_fs_wait();
void cmd_fs_center_on();
void cmd_fs_center_off();

// Choices.
void cmd_choice_add();
void cmd_choice();

// Character slots and layout families.
void cmd_chars_hide();
void cmd_char1();
void cmd_char2();
void cmd_char3();
void cmd_char1_hide();
void cmd_char2_hide();
void cmd_char3_hide();
void cmd_char1_at();
void cmd_char2_at();
void cmd_char3_at();
void cmd_chars();
void cmd_char1_w384();
void cmd_char2_w384();
void cmd_char3_w384();
void cmd_char1_w512();
void cmd_char2_w512();
void cmd_char3_w512();
void cmd_char1_w640();
void cmd_char2_w640();
void cmd_char3_w640();
void cmd_chars_w384();
void cmd_chars_w512();
void cmd_char1_xy384();
void cmd_char2_xy384();
void cmd_char3_xy384();
void cmd_char1_xy512();
void cmd_char2_xy512();
void cmd_char3_xy512();
void cmd_char1_xy640();
void cmd_char2_xy640();
void cmd_char3_xy640();

// Background, colour filter and screen effects.
void cmd_bg();
void cmd_black();
void cmd_bg_noplates();
void cmd_screen_effect();
void cmd_fade_in();
void cmd_fade_out();
void cmd_scene_clear();
void cmd_filter_none();
void cmd_filter_grey();
void cmd_filter_sepia();
void cmd_filter_negative();

// Plates.
void cmd_plate_grid();
void cmd_plate_fixed();
void cmd_plate2_clear();
void cmd_plate1_clear();

// Sound, movie and particles.
void cmd_movie();
void cmd_bgm();
void cmd_se1();
void cmd_bgm_stop();
void cmd_se1_stop();
void cmd_bgm_fadein();
void cmd_se1_fadein();
void cmd_se1_fadeout();
void cmd_se0();
void cmd_se0_stop();
void cmd_se0_fadein();
void cmd_se0_fadeout();
void cmd_se_stop_all();
void cmd_se1_wait();
void cmd_se0_wait();
void cmd_se_wait_both();
void cmd_particles_a();
void cmd_particles_a_stop();
void cmd_particles_bc();
void cmd_particles_bc_stop();
// Which of effects B (241) and C (242) opcode 136 last started; memory only, 0 before the first.
extern u16 g_particle_bc_effect;

// Closing slideshow.
void cmd_slideshow();
