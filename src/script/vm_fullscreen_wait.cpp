// The full-screen wait: where the player reads a page. Skip and auto mode,
// hiding the page, quick save, the backlog and the system menu.
#include "app/app_frame.h"
#include "app/app_system_file.h"
#include "audio/snd_channels.h"
#include "gfx/gfx_anims.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_layout.h"
#include "input/inp_keys.h"
#include "input/inp_mouse.h"
#include "script/vm_fullscreen.h"
#include "script/vm_game_state.h"
#include "script/vm_interp.h"
#include "script/vm_message.h"
#include "script/vm_restore.h"
#include "ui/ui_history.h"

namespace {

// Sheet slot holding the mode marks and the wait icon; the Src constants below are offsets on it.
constexpr int kSheetSlot = 10;
constexpr int kMarkX = 570, kMarkY = 18, kMarkW = 52, kMarkH = 34;
constexpr int kMarkSrcX = 262, kSkipMarkSrcY = 88, kAutoMarkSrcY = 122;
constexpr int kIconSize = 24, kIconSrcX = 322, kIconSrcY = 106;
constexpr int kIconFlipFrames = 20;
constexpr int kMouthSprites[] = {642, 646, 650};  // character slots 1 to 3

// True only on the frame a key goes down, so holding F5 toggles auto mode once, not every frame.
bool key_newly_down(u8 key) { return g_key_state[key] != 0 && g_key_state_prev[key] == 0; }
bool auto_key_pressed() { return key_newly_down(DIK_F5) || key_newly_down(DIK_MULTIPLY); }
bool skip_key_pressed() { return key_newly_down(DIK_F6) || key_newly_down(DIK_SUBTRACT); }

void show_mode_mark(int src_y) {
    gfx_set_sprite(kFsModeMarkSprite, kMarkX, kMarkY, kMarkW, kMarkH, kSheetSlot, kMarkSrcX, src_y);
}

bool message_read() {
    return app_test_seen_bit(g_system_record.message_seen, kMessageSeenBits, g_game_state.message_id);
}

// As for a window message: Ctrl or skip mode, unread text only where skip mode
// may pass it, and not while the hold is on.
bool wait_is_skipped() {
    const bool skipping = (g_input_held & INP_CTRL) != 0 || g_skip_mode != 0;
    // Ctrl alone passes unread text; skip mode stops at it only when stop_at_unread is 1.
    const bool may_pass = message_read() || g_system_record.stop_at_unread != 1 || g_skip_mode == 0;
    return skipping && may_pass && g_fs_skip_hold == 0;
}

void pass_skipped_wait() {
    // A press during a skipped wait ends skip mode and sets the hold, so the next wait stops for
    // the reader.
    if (g_input_pressed != 0) {
        g_skip_mode = 0;
        g_fs_skip_hold = 1;
    }
    if (g_auto_mode == 0) {
        gfx_clear_sprite(kFsModeMarkSprite);
        if (g_skip_mode != 0) show_mode_mark(kSkipMarkSrcY);
    }
    snd_stop_voice();
    if (g_system_record.se_cut_on_skip == 1) snd_stop_se1();
}

void start_voice() {
    if (g_game_state.voice_no == 0) return;
    snd_play_voice(g_game_state.voice_no);
    // Starts the mouth animation on each character slot whose bit is set: lipsync_slots 5 animates
    // slots 1 and 3.
    for (int slot = 1; slot <= 3; ++slot)
        if ((g_game_state.lipsync_slots & (1 << (slot - 1))) != 0)
            gfx_set_anim_track(slot, 1, kMouthSprites[slot - 1], g_game_state.lipsync_frames, 1);
}

void set_page_active(bool visible) {
    const int on = visible ? 1 : 0;
    // Hides or shows the page without clearing it: the glyphs in use, capped at kGlyphSpriteCount,
    // the backdrop and the icon.
    for (int n = 0; n < g_game_state.glyph_count && n < kGlyphSpriteCount; ++n)
        gfx_set_sprite_active(kGlyphFirstSprite + n, on);
    gfx_set_sprite_active(kFsBackdropSprite, on);
    gfx_set_sprite_active(kFsWaitIconSprite, on);
}

struct PageWait {
    int icon;
    bool visible = true;
    int icon_cell = 0;
    // Frames left before auto mode advances; counted down only while no voice plays.
    int auto_count = 0;
};

// The actions of a visible page; true when auto mode ends the wait.
bool visible_page_frame(PageWait& w, u32 pressed) {
    // At most one of these keys acts per frame; each screen that takes input sets the hold, so a
    // Ctrl still held on return does not pass the page.
    if ((pressed & INP_HOME) != 0) {
        vm_quick_save();
        g_fs_skip_hold = 1;
    } else if (auto_key_pressed()) {
        g_auto_mode ^= 1;
    } else if (skip_key_pressed()) {
        g_skip_mode ^= 1;
    } else if ((pressed & INP_BACKSPACE) != 0) {
        ui_run_line_backlog();
        g_fs_skip_hold = 1;
    } else if ((pressed & INP_ESCAPE) != 0) {
        vm_system_menu();
        g_fs_skip_hold = 1;
    }
    if (g_wheel_up != 0 || (pressed & INP_UP) != 0) {
        ui_run_line_backlog();
        g_fs_skip_hold = 1;
    }
    if (g_frame_count % kIconFlipFrames == 0) w.icon_cell ^= 1;
    gfx_set_sprite(kFsWaitIconSprite, g_fs_pen_x, g_fs_pen_y, kIconSize, kIconSize, kSheetSlot,
                   kIconSrcX + kIconSize * w.icon_cell, kIconSrcY + kIconSize * (w.icon - 1));
    if (g_auto_mode != 0) show_mode_mark(kAutoMarkSrcY);
    return g_auto_mode != 0 && snd_is_voice_playing() == 0 && --w.auto_count <= 0;
}

// One pass of the wait loop; false when the wait ends.
bool wait_frame(PageWait& w) {
    app_frame_step();
    // A set restore flag, skip mode switched on, or a return to title ends the wait at once and
    // clears auto mode and the hold.
    if (g_restore_flag != 0 || g_skip_mode != 0 || g_return_to_title != 0) {
        app_frame_step();
        g_auto_mode = 0;
        g_fs_skip_hold = 0;
        return false;
    }
    const u32 pressed = g_input_pressed;
    // On a hidden page the advance only shows it again, and the hold keeps a held Ctrl from
    // passing it on the next frame.
    if ((pressed & INP_ENTER) != 0 || (g_fs_skip_hold == 0 && (g_input_held & INP_CTRL) != 0)) {
        app_frame_step();
        if (w.visible) return false;
        w.visible = true;
        g_fs_skip_hold = 1;
    }
    // A fresh Ctrl press clears the hold, so holding Ctrl advances again from the next frame.
    if ((pressed & INP_CTRL) != 0) g_fs_skip_hold = 0;
    if ((pressed & INP_SHIFT) != 0 || key_newly_down(DIK_SPACE)) w.visible = !w.visible;
    // The mode mark is cleared each frame and redrawn only for a visible page in auto mode.
    gfx_clear_sprite(kFsModeMarkSprite);
    if (w.visible && visible_page_frame(w, pressed)) return false;
    set_page_active(w.visible);
    if (inp_get_mouse_state()->scroll == INP_SCROLL_DOWN) {
        app_frame_step();
        if (w.visible) return false;
    }
    return true;
}

void wait_for_reader(int icon) {
    start_voice();
    g_skip_mode = 0;
    PageWait w{icon};
    // With auto_wait 2 this is 2 * 60 + 120 = 240 silent frames before auto mode advances.
    w.auto_count = g_system_record.auto_wait * 60 + 120;
    // While text appears only the auto and skip keys act; skip mode turned on here ends the wait
    // on its first frame.
    while (g_text_appearing != 0) {
        app_frame_step();
        if (auto_key_pressed()) g_auto_mode ^= 1;
        else if (skip_key_pressed()) g_skip_mode ^= 1;
    }
    while (wait_frame(w)) {
    }
    gfx_clear_sprite(kFsWaitIconSprite);
    snd_stop_voice();
}

}  // namespace

void vm_fs_wait(int icon) {
    if (g_game_state.fs_mode != 1) return;
    // Cleared first so wait_frame ends only on a restore flag raised during this wait.
    g_restore_flag = 0;
    app_frame_step();
    if (wait_is_skipped()) pass_skipped_wait();
    else wait_for_reader(icon);
    // After a load or a return to title, the line's voice and seen bit are left as they were.
    if (g_restore_flag != 0 || g_return_to_title != 0) return;
    g_game_state.voice_no = 0;
    g_game_state.lipsync_slots = 0;
    g_game_state.lipsync_frames = 0;
    app_set_seen_bit(g_system_record.message_seen, kMessageSeenBits, g_game_state.message_id);
    g_fs_page_open = 0;
}
