// The full-screen text commands (opcodes 115 to 121).
#include <cstring>

#include "gfx/gfx_parts.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_layout.h"
#include "script/vm_commands.h"
#include "script/vm_fullscreen.h"
#include "script/vm_game_state.h"
#include "script/vm_message.h"
#include "script/vm_operand.h"

namespace {

constexpr int kWindowFillSprite = 605, kGridPlateSprite = 602, kFixedPlateSprite = 601, kWindowModeMarkSprite = 584;

// The optional value operand, or fallback when none follows.
int optional_value(int fallback) {
    return vm_value_follows() ? vm_operand_value(vm_fetch_operand()) : fallback;
}

void hide_page_glyphs() {
    txt_hide_glyphs(0, g_game_state.glyph_count);
    g_game_state.glyph_count = 0;
}

}  // namespace

void cmd_fs_begin() {
    g_game_state.fs_mode = 1;
    g_fs_text_y = g_fs_pen_x = g_fs_pen_y = 0;
    g_fs_page_open = 1;
    hide_page_glyphs();
    gfx_hide_parts(0, g_game_state.parts_count);
    g_game_state.parts_count = 0;
    for (int sprite : {kFsBackdropSprite, kWindowFillSprite, kGridPlateSprite, kFixedPlateSprite, kWindowModeMarkSprite})
        gfx_clear_sprite(sprite);
    // A load resumes right after this command, in this script: inside a called
    // script with the mode already on, the interpreter keeps no restore point.
    g_game_state.restore_pc = g_game_state.pc;
    vm_fs_mark_page_start();
}

void cmd_fs_end() {
    if (g_game_state.fs_mode != 1) return;
    g_game_state.fs_mode = 0;
    g_fs_page_open = 0;
    hide_page_glyphs();
    gfx_clear_sprite(kFsBackdropSprite);
    gfx_clear_sprite(kFsModeMarkSprite);
}

void cmd_fs_newline() {
    const int lines = optional_value(1);
    if (g_game_state.fs_mode == 1) g_fs_text_y += kFsLinePitch * lines;
}

void cmd_fs_page() {
    if (g_game_state.fs_mode != 1) return;
    hide_page_glyphs();
    g_game_state.message_done = 0;
    g_game_state.name_shown = 0;
    g_fs_text_y = 0;
    g_fs_page_open = 1;
    std::memset(g_game_state.name_text, 0, sizeof g_game_state.name_text);
    std::memset(g_game_state.message_text, 0, sizeof g_game_state.message_text);
    // A game saved on this page resumes by laying the page out again from here.
    g_game_state.restore_pc = g_game_state.pc;
    vm_fs_mark_page_start();
    g_message_glyph_first = g_game_state.glyph_count;
    g_message_glyph_end = 0;
}

void cmd_fs_wait() { vm_fs_wait(optional_value(1)); }

void cmd_fs_center_on() {
    if (g_game_state.fs_mode == 1) g_game_state.fs_centre = 1;
}

void cmd_fs_center_off() {
    if (g_game_state.fs_mode == 1) g_game_state.fs_centre = 0;
}
