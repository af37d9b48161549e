// The screen rebuilt from GameState after a load: script, pictures, scene,
// message window or full-screen page, and sound.
#include <algorithm>

#include "app/app_system_file.h"
#include "audio/snd_channels.h"
#include "gfx/gfx_anims.h"
#include "gfx/gfx_particles.h"
#include "gfx/gfx_parts.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_layout.h"
#include "gfx/txt_text_errors.h"
#include "script/vm_game_state.h"
#include "script/vm_interp.h"
#include "script/vm_message.h"
#include "script/vm_plates.h"
#include "script/vm_restore.h"
#include "script/vm_scene_filter.h"
#include "script/vm_slot_records.h"
#include "ui/ui_history.h"

namespace {

constexpr int kInterfaceSlot = 10;
constexpr int kNameFillSprite = 604;
constexpr int kWindowFillSprite = 605;
constexpr int kFirstButtonSprite = 608;
constexpr int kButtonBarSprite = 614;
// Each button is cut from the interface picture in 96-pixel columns along row 254.
constexpr int kButtonX[] = {144, 240, 336, 430, 526};  // the last two stand 2 pixels left until the unit redraws
constexpr int kFixedPlateSlot = 7;
constexpr int kTextWidth = 546;

// The sprite becomes a black fill, with only its alpha taken from the caller.
void black_fill(int sprite, int x, int y, int w, int h, int alpha) {
    gfx_set_sprite(sprite, x, y, w, h, 0, 0, 0);
    gfx_make_fill_sprite(sprite);
    gfx_set_sprite_argb(sprite, alpha, 0, 0, 0);
}

void reload_picture_slots() {
    // Only picture slots 1 to 4 are rebuilt. A recorded picture of 0 releases the slot, and any
    // other picture is reloaded with its recorded filter and then flipped.
    for (int slot = 1; slot <= 4; ++slot) {
        const u16 picture = vm_recorded_picture(slot);
        if (picture != 0) {
            gfx_load_picture_filtered(slot, picture, vm_recorded_filter(slot));
            gfx_flip_picture_slot(slot);
        } else {
            gfx_release_picture_slot(slot);
        }
    }
}

void restore_scene() {
    // The history, sprites, parts and glyph counts all start from empty, so the message laid out
    // later gets glyph numbers from 0.
    ui_clear_line_history();
    gfx_clear_all_sprites();
    g_game_state.parts_count = 0;
    g_game_state.glyph_count = 0;
    // Animation slots are numbered from 1, which is why entry i goes to slot i + 1.
    for (int i = 0; i < kSceneAnimCount; ++i) gfx_restore_anim_slot(i + 1, g_game_state.scene_anims[i]);
    for (int i = 0; i < kSceneSpriteCount; ++i) g_sprites[kSpriteFirstCharacter + i] = g_game_state.scene_sprites[i];
}

// Where the restored message stands: when the game resumes at its own unit,
// that unit's text in the script; otherwise the page it belongs to.
TextPlace restored_message_place() {
    const GameState& s = g_game_state;
    const u32 unit = s.restore_pc;
    // This needs 8 bytes at the unit, the message-text token, and the id in bytes 2 and 3 equal to
    // message_id. Only then does the message point into the script, just past the 4-byte token.
    if (vm_script_holds(unit, 8) && g_script_code[unit] == TOKEN_MESSAGE_TEXT &&
        (g_script_code[unit + 2] | g_script_code[unit + 3] << 8) == s.message_id)
        return TextPlace{TEXT_MESSAGE, s.script_no, unit + 4};
    return vm_restored_text_place(TEXT_RESTORED_MESSAGE);
}

void restore_message_window() {
    GameState& s = g_game_state;
    const int alpha = g_system_record.window_alpha;
    // While a choice menu is open, the name and message are not added to the history.
    const bool record_lines = s.choice_menu_open == 0;
    const int name_length = vm_sjis_length(s.name_text);
    const TextPlace name_place = vm_restored_text_place(TEXT_RESTORED_NAME);
    const TextPlace message_place = restored_message_place();
    if (name_length > 0) {
        // Each full-width character is 2 bytes and 26 pixels wide. An 8-byte name gives 128, which
        // is raised to 206. A 40-byte name gives 544, which is cut to 414.
        int width = std::clamp(name_length / 2 * 26 + 24, 206, 414);
        gfx_build_parts(16, 290, width, 40, kInterfaceSlot, 262, 0, 40, 40, PARTS_COLUMNS, 0);
        black_fill(kNameFillSprite, 18, 292, width - 4, 36, alpha);
        if (record_lines) ui_add_line_history(s.name_text, name_length, 0, 1, name_place);
    }
    gfx_build_parts(16, 330, 608, 134, kInterfaceSlot, 0, 0, 40, 40, PARTS_FRAME, 0);
    black_fill(kWindowFillSprite, 21, 335, 598, 124, alpha);
    for (int i = 0; i < 5; ++i) gfx_set_sprite(kFirstButtonSprite + i, kButtonX[i], 464, 96, 16, kInterfaceSlot, 96 * i, 254);
    black_fill(kButtonBarSprite, 144, 464, 480, 16, alpha);

    const int message_length = vm_sjis_length(s.message_text);
    if (record_lines) ui_add_line_history(s.message_text, message_length, s.voice_no, 0, message_place);
    if (s.plate2_shown != 0) vm_draw_plate_grid();
    // The fixed plate's number is kept in picture slot 7's record.
    if (s.plate1_shown != 0) vm_draw_plate(s.slot_picture[kFixedPlateSlot]);

    txt_name_next_text(name_place, "script %u, the restored name", s.script_no);
    txt_layout_message(s.name_text, name_length, 28, 296, kTextWidth, kTextWhite, 0);
    bool read = app_test_seen_bit(g_system_record.message_seen, kMessageSeenBits, s.message_id);
    // The read colour is used only when the message's seen bit is set and mark_read is exactly 1.
    u32 colour = read && g_system_record.mark_read == 1 ? kTextReadColour : kTextWhite;
    // The glyph count before and after the layout marks which glyphs belong to the restored
    // message.
    g_message_glyph_first = s.glyph_count;
    txt_name_next_text(message_place, "script %u, the restored message %u", s.script_no, unsigned{s.message_id});
    txt_layout_message(s.message_text, message_length, 28, 338, kTextWidth, colour, 0);
    g_message_glyph_end = s.glyph_count;
    // The restored message's own unit must not take it for an answered page.
    if (record_lines) s.message_done = 0;
}

void restore_fullscreen_page() {
    // The page gets only a full-screen black fill at the page alpha, with its pens set back to the
    // top-left.
    black_fill(kNameFillSprite, 0, 0, 640, 480, g_system_record.page_alpha);
    g_fs_pen_x = 0;
    g_fs_pen_y = 0;
    g_fs_text_y = 0;
}

void restore_sound() {
    // A recorded music number of 0 means no music, so playback is stopped.
    if (g_game_state.bgm_no != 0) snd_play_bgm(g_game_state.bgm_no);
    else snd_stop_bgm();
    snd_stop_se1();
    snd_stop_se0();  // a looping effect of the left game would otherwise play on
    snd_stop_voice();
    gfx_restore_particles();
}

}  // namespace

void vm_restore_screen() {
    // The script must be loaded first, because restored_message_place reads its bytes. The
    // pictures go before the scene, and skip and auto are switched off before the sound starts.
    vm_load_script(g_game_state.script_no);
    g_game_state.pc = g_game_state.restore_pc;
    g_colour_filter = g_game_state.colour_filter;
    reload_picture_slots();
    restore_scene();
    if (g_game_state.fs_mode == 0) restore_message_window();
    else restore_fullscreen_page();
    g_skip_mode = 0;
    g_auto_mode = 0;
    restore_sound();
}
