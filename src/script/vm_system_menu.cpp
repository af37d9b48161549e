// The in-game system menu: the scene dimmed beneath the panel, the picked
// command carried out, and the scene put back on the way out.
#include "app/app_main.h"
#include "app/app_system_file.h"
#include "audio/snd_channels.h"
#include "gfx/gfx_anims.h"
#include "gfx/gfx_particles.h"
#include "gfx/gfx_parts.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_layout.h"
#include "plat_window.h"
#include "script/vm_choice.h"
#include "script/vm_game_state.h"
#include "script/vm_interp.h"
#include "script/vm_message.h"
#include "script/vm_restore.h"
#include "ui/ui_history.h"
#include "ui/ui_save_screen.h"
#include "ui/ui_scene_backup.h"
#include "ui/ui_system_menu.h"
#include "ui/ui_title.h"

namespace {

constexpr int kFadeFrames = 30;
constexpr int kDimSprite = 580;
constexpr int kDimAlpha = 160;
constexpr int kSaveBackgroundSlot = 9;

enum MenuCommand : s8 {
    MENU_QUICK_LOAD = 1,
    MENU_SAVE = 2,
    MENU_LOAD = 3,
    MENU_ROLLBACK = 4,
    MENU_BACKLOG = 5,
    MENU_BACK = 6,
    MENU_TITLE = 7,
    MENU_QUIT = 8,
};

void hide_scene_for_menu() {
    gfx_clear_sprite(584);
    gfx_clear_sprite(585);
    g_auto_mode = 0;
    g_skip_mode = 0;
    snd_stop_voice();
    snd_stop_se1();
    gfx_fade_out_to_black(kFadeFrames);
    ui_save_anim_slots();
    for (AnimSlot& slot : g_anim_slots) slot.shown = 0;
    ui_save_sprite_table();
    for (int s = kSpriteFirstInterface; s < kSpriteFirstCharacter; ++s) gfx_set_sprite_active(s, 0);
    gfx_hide_parts(0, kPartsMax);
    txt_hide_glyphs(0, kGlyphSpriteCount);
    g_game_state.parts_count = 0;
    g_game_state.glyph_count = 0;
    gfx_set_sprite(kDimSprite, 0, 0, 640, 480, 0, 0, 0);
    gfx_make_fill_sprite(kDimSprite);
    gfx_set_sprite_argb(kDimSprite, kDimAlpha, 0, 0, 0);
}

// The text takes the base colour of its mark; its coloured words keep theirs.
void colour_glyphs(int first, int end, bool marked) {
    txt_recolour_base_glyphs(first, end, marked ? kTextReadColour : kTextWhite);
}

// The options may have changed while the menu was open: window opacity and
// the read and chosen marks follow them now.
void apply_changed_options() {
    const SystemRecord& r = g_system_record;
    if (g_game_state.fs_mode == 1) {
        gfx_set_sprite_alpha(604, r.page_alpha);
    } else {
        for (int s : {604, 605, 597, 598, 599, 600}) gfx_set_sprite_alpha(s, r.window_alpha);
    }
    bool read = app_test_seen_bit(r.message_seen, kMessageSeenBits, g_game_state.message_id);
    colour_glyphs(g_message_glyph_first, g_message_glyph_end, r.mark_read == 1 && read);
    if (g_game_state.choice_menu_open == 0) return;
    for (const ChoiceRowGlyphs& row : g_choice_rows) {
        if (row.shown != 1 || row.choice_index < 0 || row.choice_index >= kChoiceSlots) continue;
        bool taken = app_test_seen_bit(r.choice_seen, kChoiceSeenBits, g_game_state.choice_id[row.choice_index]);
        colour_glyphs(row.first_glyph, row.end_glyph, r.mark_chosen == 1 && taken);
    }
}

void back_to_game() {
    gfx_fade_out_to_black(kFadeFrames);
    for (int s = kSpriteFirstFrontEnd; s < kSpriteFirstPart; ++s) gfx_clear_sprite(s);
    ui_restore_sprite_table();
    ui_restore_anim_slots();
    apply_changed_options();
    gfx_fade_in_from_black(kFadeFrames);
}

bool confirm_return_to_title() {
    plat_send_message(WM_USER_ASK_TITLE, 0, 0);
    return g_title_answer == 1;
}

// Carries out one command; true when the menu is done (the game resumes or a
// load, a rollback or the title follows).
bool carry_out(s8 command) {
    switch (command) {
        case MENU_QUICK_LOAD:
            if (g_quick_slot_valid == 0) return false;
            vm_quick_load();
            return g_restore_flag == 1;
        case MENU_SAVE:
            ui_open_save_screen_from_menu();
            return true;
        case MENU_LOAD:
            if (ui_open_load_screen_from_menu(1) == 0) {
                g_rollback_count = 0;
                g_restore_flag = 1;
                gfx_fade_out_to_black(kFadeFrames);
                gfx_release_picture_slot(kSaveBackgroundSlot);
            }
            return true;
        case MENU_ROLLBACK:
            if (g_rollback_count == 0 || vm_rollback_pop() != 1) return false;
            gfx_stop_all_particles();
            ui_clear_line_history();
            return true;
        case MENU_BACKLOG:
            ui_restore_sprite_table();
            ui_restore_anim_slots();
            gfx_fade_in_from_black(1);
            ui_run_line_backlog();
            return true;
        case MENU_TITLE:
            if (!confirm_return_to_title()) return false;
            g_return_to_title = 1;
            gfx_fade_out_to_black(kFadeFrames);
            gfx_stop_all_particles();
            ui_clear_line_history();
            return true;
        case MENU_QUIT:
            plat_post_message(PLAT_WM_CLOSE, 0, 0);  // the window asks; a confirmed quit ends the thread
            return false;
        default:  // MENU_BACK, and the cancel
            back_to_game();
            return true;
    }
}

}  // namespace

void vm_system_menu() {
    if (g_extra_scenario != 0) return;
    hide_scene_for_menu();
    s8 command = 0;
    for (;;) {
        ui_run_system_menu(1, &command);
        if (carry_out(command)) return;
        command = kSysMenuShownAgain;
    }
}
