// Messages in the message window: layout, history, the skip rule, voice and
// lip sync, and the wait for the player with its buttons, keys and modes.
#include <iterator>

#include "app/app_frame.h"
#include "app/app_system_file.h"
#include "audio/snd_channels.h"
#include "gfx/gfx_anims.h"
#include "gfx/gfx_parts.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_layout.h"
#include "input/inp_keys.h"
#include "input/inp_mouse.h"
#include "script/vm_game_state.h"
#include "script/vm_interp.h"
#include "script/vm_message.h"
#include "script/vm_restore.h"
#include "ui/ui_history.h"
#include "ui/ui_title.h"
#include "script/vm_run_state.h"

// --- per run: modes of the message wait (cleared at a new game and after loads) ---
u8 g_skip_mode = 0;
u8 g_auto_mode = 0;
u8 g_skip_hold = 0;
// --- per message page: the glyphs of the message text ---
s32 g_message_glyph_first = 0;
s32 g_message_glyph_end = 0;
TextPlace g_page_name_place;

namespace {

constexpr int kMouthSprites[] = {642, 646, 650};  // characters 1-3
// Sprites shown and hidden with the window during the wait.
constexpr int kWindowSprites[] = {kSpriteNameFill, kSpriteWindowFill, kSpritePlateGrid, kSpritePlateFixed,
                                  kSpriteWaitIcon, 608, 609, 610, 611, 612, kSpriteButtonBar, kSpriteModeButtonMark};
constexpr int kIconFlipFrames = 20;

// The wait icon's cell; flips every 20 frames while some message waits.
int g_wait_icon_cell = 0;

enum class WaitEnd { advanced, quick_loaded };

bool message_read() {
    return app_test_seen_bit(g_system_record.message_seen, kMessageSeenBits, g_game_state.message_id);
}

void step_frame() { vm_wait_frames(1); }

bool pressed(u32 bits) { return (g_input_pressed & bits) != 0; }

// Ctrl or skip mode passes a message; skip mode stops at unread text when asked to.
bool message_skipped() {
    bool ctrl = (g_input_held & INP_CTRL) != 0;
    bool skip = g_skip_mode != 0;
    bool may_pass = message_read() || g_system_record.stop_at_unread != 1 || !skip;
    return (ctrl || skip) && may_pass && g_skip_hold == 0;
}

void pass_skipped_message() {
    if (g_input_pressed != 0) {
        g_skip_mode = 0;
        g_skip_hold = 1;
    }
    if (g_auto_mode == 0) {
        vm_clear_mode_marks();
        if (g_skip_mode != 0) vm_draw_skip_marks();
    }
    snd_stop_voice();
    if (g_system_record.se_cut_on_skip == 1) snd_stop_se1();
}

void start_voice() {
    if (g_game_state.voice_no == 0) return;
    snd_play_voice(g_game_state.voice_no);
    for (int slot = 1; slot <= 3; ++slot)
        if ((g_game_state.lipsync_slots & 1 << (slot - 1)) != 0)
            gfx_set_anim_track(slot, kAnimMouthTrack, kMouthSprites[slot - 1], g_game_state.lipsync_frames, 1);
}

void draw_wait_icon() {
    if (g_frame_count % kIconFlipFrames == 0) g_wait_icon_cell ^= 1;
    gfx_set_sprite(kSpriteWaitIcon, 584, 410, 30, 48, kSystemSheetSlot, 262 + 30 * g_wait_icon_cell, 40);
}

// A left press on a button; true when a quick load has replaced the game.
bool press_button(int button) {
    switch (button) {
        case BUTTON_SKIP:
            g_skip_mode = g_skip_mode != 0 ? 0 : 1;
            g_auto_mode = 0;
            g_skip_hold = 0;
            gfx_clear_sprite(kSpriteButtonHighlight);
            break;
        case BUTTON_AUTO:
            g_auto_mode = g_auto_mode != 0 ? 0 : 1;
            g_skip_mode = 0;
            g_skip_hold = 1;
            gfx_clear_sprite(kSpriteButtonHighlight);
            break;
        case BUTTON_QUICK_SAVE:
            if (g_extra_scenario != 0) break;
            gfx_clear_sprite(kSpriteButtonHighlight);
            vm_quick_save();
            g_skip_hold = 1;
            g_input_pressed = 0;
            break;
        case BUTTON_QUICK_LOAD:
            if (g_extra_scenario != 0) break;
            vm_quick_load();  // nothing while the quick slot is empty
            if (g_restore_flag != 0) return true;
            g_skip_hold = 1;
            g_input_pressed = 0;
            break;
        default:  // BUTTON_MENU
            gfx_clear_sprite(kSpriteButtonHighlight);
            vm_system_menu();
            g_skip_hold = 1;
            g_input_pressed = 0;
            break;
    }
    return false;
}

// The wait of a message shown in full; returns how it ended.
WaitEnd wait_for_player() {
    int auto_frames = g_system_record.auto_wait * 60 + 120;
    while (g_text_appearing != 0) step_frame();
    bool visible = true;
    for (;;) {
        step_frame();
        if (g_restore_flag != 0 || g_skip_mode != 0 || g_return_to_title != 0) {
            step_frame();
            g_auto_mode = 0;
            g_skip_hold = 0;
            return WaitEnd::advanced;
        }
        int button = vm_button_under_pointer();
        if (button >= 0 && visible) {
            vm_highlight_button(button);
            if (inp_get_mouse_state()->pressed == INP_MOUSE_LEFT && press_button(button)) return WaitEnd::quick_loaded;
        } else {
            gfx_clear_sprite(kSpriteButtonHighlight);
        }
        if (pressed(INP_ENTER) || (g_skip_hold == 0 && (g_input_held & INP_CTRL) != 0)) {
            step_frame();
            if (visible) return WaitEnd::advanced;
            visible = true;
            g_skip_hold = 1;
        }
        if (pressed(INP_CTRL)) g_skip_hold = 0;
        if (pressed(INP_SHIFT)) visible = !visible;
        vm_clear_mode_marks();
        if (visible) {
            if (pressed(INP_HOME)) {
                if (g_extra_scenario == 0) {
                    vm_quick_save();
                    g_skip_hold = 1;
                }
            } else if (pressed(INP_ESCAPE)) {
                vm_system_menu();
                g_skip_hold = 1;
            }
            draw_wait_icon();
            if (g_auto_mode != 0) vm_draw_auto_marks();
            // The count starts once the voice has finished and pauses while the window is hidden.
            if (g_auto_mode != 0 && snd_is_voice_playing() == 0 && --auto_frames <= 0) return WaitEnd::advanced;
        }
        vm_set_page_active(visible ? 1 : 0);
        vm_set_sprites_active(kWindowSprites, static_cast<int>(std::size(kWindowSprites)), visible ? 1 : 0);
        const MouseState* mouse = inp_get_mouse_state();
        if (mouse->scroll == INP_SCROLL_UP || pressed(INP_UP | INP_PAGE_UP)) {
            gfx_clear_sprite(kSpriteModeMark);
            g_auto_mode = 0;
            g_skip_mode = 0;
            ui_run_line_backlog();
            g_skip_hold = 1;
        }
        if (inp_get_mouse_state()->scroll == INP_SCROLL_DOWN) {
            step_frame();
            if (visible) return WaitEnd::advanced;
        }
    }
}

// The rebuild after a load drew the name box and the window frame as parts;
// the window is built again below at its own place, so the rebuild's parts go
// first and the name box is laid again, else the frame would be drawn twice
// (a darker window than the one that was saved).
void rebuild_restored_window_parts() {
    gfx_hide_parts(0, g_game_state.parts_count);
    g_game_state.parts_count = 0;
    const int name_length = vm_sjis_length(g_game_state.name_text);
    if (name_length > 0) vm_build_name_box(name_length);
}

}  // namespace

void vm_show_message() {
    int length = 0;
    const char* text = vm_scan_text_run(TOKEN_MESSAGE_END, TOKEN_MESSAGE_END, &length);
    if (g_game_state.message_done == 1) vm_clear_message_page();
    if (g_restore_flag != 0) rebuild_restored_window_parts();
    vm_build_message_window();
    if (g_restore_flag == 0) {
        u32 colour = message_read() && g_system_record.mark_read == 1 ? kTextReadColour : kTextWhite;
        g_message_glyph_first = g_game_state.glyph_count;
        const TextPlace place = vm_name_script_text(TEXT_MESSAGE, "the message", text);
        txt_layout_message(text, length, 28, 338, 546, colour, g_system_record.text_delay);
        g_message_glyph_end = g_game_state.glyph_count;
        vm_store_text(g_game_state.message_text, sizeof g_game_state.message_text, text, length);
        ui_add_line_history(text, length, g_game_state.voice_no, 0, place);
        // A load may bring this page back from its copies: told here, it is told there.
        txt_link_text_places(place, vm_restored_text_place(TEXT_RESTORED_MESSAGE));
        txt_link_text_places(g_page_name_place, vm_restored_text_place(TEXT_RESTORED_NAME));
        g_page_name_place = TextPlace{};
    } else {
        // The rebuild after the load has drawn and recorded this message already.
        g_restore_flag = 0;
    }
    // The script buffer may be replaced by a load during the wait: text is not used past here.
    step_frame();
    if (message_skipped()) {
        pass_skipped_message();
    } else {
        start_voice();
        g_skip_mode = 0;
        if (wait_for_player() == WaitEnd::quick_loaded) return;
        gfx_clear_sprite(kSpriteWaitIcon);
        snd_stop_voice();
    }
    g_game_state.message_done = 1;
    if (g_restore_flag != 0 || g_return_to_title != 0) return;
    g_game_state.voice_no = 0;
    g_game_state.lipsync_slots = 0;
    g_game_state.lipsync_frames = 0;
    app_set_seen_bit(g_system_record.message_seen, kMessageSeenBits, g_game_state.message_id);
}

void vm_reset_message_state() { reset_to_first_start(g_wait_icon_cell); }
