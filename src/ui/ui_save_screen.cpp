// The save and load screen: 9 pages of 5 slots, saving with the overwrite
// question, loading with the record check, and the two entries around it.
#include "ui/ui_save_screen.h"

#include <cstdio>
#include <cstring>

#include "app/app_main.h"
#include "app/app_save_file.h"
#include "app/app_system_file.h"
#include "gfx/gfx_anims.h"
#include "gfx/gfx_parts.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_layout.h"
#include "input/inp_keys.h"
#include "input/inp_mouse.h"
#include "plat_window.h"
#include "script/vm_game_state.h"
#include "script/vm_interp.h"
#include "script/vm_restore.h"
#include "ui/ui_scene_backup.h"
#include "ui/ui_run_state.h"

// Per screen: set at every opening.
s32 g_save_screen_mode = 0;
// Labels of the five rows of the page shown; the used flag decides whether saving asks to
// overwrite, whether loading is allowed and whether the badge is drawn.
SaveSlotLabel g_save_slot_labels[kSaveRowsPerPage];

namespace {

constexpr int kBackgroundPicture = 30011;
constexpr int kBackgroundSlot = 9;
constexpr int kSheetSlot = 11;
constexpr int kBadgeSprite = 384;
constexpr int kCaptionSprite = 387;
constexpr int kFirstRowSprite = 394;
constexpr int kFirstTabSprite = 404;
constexpr int kBackgroundSprite = 414;
// Sprites 384 to 447 are the screen's own: badge, caption, rows, tabs and background all fall in
// this range and are cleared on leaving.
constexpr int kFrontEndFirst = 384;
constexpr int kFrontEndEnd = 448;
constexpr int kSaveFailedMessage = 12;
// Row r spans y 86 + 72r to 150 + 72r, so row 4 runs from 374 to 438.
constexpr int kRowX = 60, kRowY = 86, kRowW = 520, kRowH = 64, kRowPitch = 72;
constexpr int kTabX = 252, kTabY = 28, kTabSize = 32, kTabPitch = 40;
constexpr u32 kScrollKeys = INP_UP | INP_DOWN;

// "データがありません"
constexpr char kEmptySlotText[] = "\x83\x66\x81\x5b\x83\x5e\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
// "%2d．　%2d／%2d　%2d：%02d"
constexpr char kUsedSlotFormat[] = "%2d\x81\x44\x81\x40%2d\x81\x5e%2d\x81\x40%2d\x81\x46%02d";

// Per screen.
int g_page = 0;
int g_row = -1;
SaveRecord g_slot_head;  // one slot's file as the list reads it
GameState g_live_before_load;
GameState g_loaded_record;

void fade_frames_then_clear_front_end(int fade) {
    gfx_fade_out_to_black(fade);
    for (int s = kFrontEndFirst; s < kFrontEndEnd; ++s) gfx_clear_sprite(s);
}

// All glyphs are hidden and the five labels laid out again every frame, each 6 pixels below its
// row's top.
void draw_labels() {
    txt_hide_glyphs(0, kGlyphSpriteCount);
    g_game_state.glyph_count = 0;
    for (int r = 0; r < kSaveRowsPerPage; ++r) {
        const char* text = g_save_slot_labels[r].label;
        txt_layout_message(text, vm_sjis_length(text), 160, 92 + kRowPitch * r, 520, kTextWhite, 0);
    }
}

bool ask_overwrite() {
    plat_send_message(WM_USER_ASK_OVERWRITE, 0, 0);
    return g_overwrite_answer == 1;
}

void save_into(int slot) {
    // A used slot needs a yes; a refusal only waits two frames.
    if (g_save_slot_labels[g_row].used != 0 && !ask_overwrite()) {
        vm_wait_frames(2);
        return;
    }
    // A successful write rebuilds the page so the row shows the new save; a failed one shows
    // message 12 and leaves the labels as they were.
    if (app_write_save_slot(slot) == 0) ui_build_save_slot_page(g_page);
    else ui_show_message_picture(kSaveFailedMessage);
    vm_wait_frames(2);
}

// Moves the row or page by the first key the pressed word holds; true when the
// screen is to be left, with *result set.
bool handle_keys(u32 pressed, int* result) {
    if ((pressed & INP_UP) != 0) {
        g_row = g_row <= 0 ? kSaveRowsPerPage - 1 : g_row - 1;
    } else if ((pressed & INP_DOWN) != 0) {
        g_row = g_row == kSaveRowsPerPage - 1 ? 0 : g_row + 1;
    } else if ((pressed & (INP_LEFT | INP_PAGE_DOWN)) != 0) {
        g_page = g_page == 0 ? kSavePages - 1 : g_page - 1;
        ui_build_save_slot_page(g_page);
    } else if ((pressed & (INP_RIGHT | INP_PAGE_UP)) != 0) {
        g_page = g_page == kSavePages - 1 ? 0 : g_page + 1;
        ui_build_save_slot_page(g_page);
    } else if ((pressed & INP_ESCAPE) != 0) {
        *result = -1;
        return true;
    } else if ((pressed & INP_ENTER) != 0 && g_row >= 0) {
        int slot = g_page * kSaveRowsPerPage + g_row;
        // In save mode Enter never leaves the screen; in load mode it leaves only on a used row,
        // with the load's result.
        if (g_save_screen_mode == 0) {
            save_into(slot);
        } else if (g_save_slot_labels[g_row].used != 0) {
            *result = ui_load_save_slot(slot);
            return true;
        }
    }
    return false;
}

void place_pointer(u32 pressed) {
    // The pointer is moved onto the row or tab just chosen, because the next frame sets g_row from
    // the pointer: x 548, y 106 + 72r lies inside row r.
    if ((pressed & kScrollKeys) != 0) inp_set_cursor_pos(548, 106 + kRowPitch * g_row);
    else if ((pressed & (INP_LEFT | INP_RIGHT)) != 0) inp_set_cursor_pos(280 + kTabPitch * g_page, 48);
}

void leave_screen() {
    gfx_fade_out_to_black(30);
    for (int s = kFrontEndFirst; s < kFrontEndEnd; ++s) gfx_clear_sprite(s);
    txt_hide_glyphs(0, kGlyphSpriteCount);
    gfx_hide_parts(0, kPartsMax);
    g_game_state.parts_count = 0;
    gfx_release_picture_slot(kBackgroundSlot);
}

// The snapshot a save carries is the scene as it was before the system menu
// hid its plates and animations: taken from the menu's backups, while the
// screen as it is now is put back untouched.
void copy_scene_from_menu_backups() {
    static Sprite shown_sprites[kSpriteCount];
    static AnimSlot shown_anims[kAnimSlotCount];
    std::memcpy(shown_sprites, g_sprites, sizeof g_sprites);
    std::memcpy(shown_anims, g_anim_slots, sizeof g_anim_slots);
    const u16 glyphs = g_game_state.glyph_count;
    const u16 parts = g_game_state.parts_count;
    const u8 name_shown = g_game_state.name_shown;
    ui_restore_sprite_table();
    ui_restore_anim_slots();
    ui_copy_scene_to_state();
    std::memcpy(g_sprites, shown_sprites, sizeof g_sprites);
    std::memcpy(g_anim_slots, shown_anims, sizeof g_anim_slots);
    g_game_state.glyph_count = glyphs;
    g_game_state.parts_count = parts;
    g_game_state.name_shown = name_shown;
}

void restore_menu_backups_and_fade_in() {
    ui_restore_sprite_table();
    ui_restore_anim_slots();
    gfx_fade_in_from_black(30);
}

}  // namespace

int ui_load_save_slot(int slot) {
    // app_load_save_slot fills g_game_state, so the live state is kept first.
    std::memcpy(&g_live_before_load, &g_game_state, sizeof g_game_state);
    if (app_load_save_slot(slot) != 0) {
        ui_show_message_picture(kLoadFailedMessage);
        return -1;
    }
    // The file's record waits aside until it has passed the check.
    std::memcpy(&g_loaded_record, &g_game_state, sizeof g_game_state);
    std::memcpy(&g_game_state, &g_live_before_load, sizeof g_game_state);
    // Returns 0 only when vm_adopt_record accepts the record; a failed read returns -1 after
    // message 16.
    return vm_adopt_record(g_loaded_record) ? 0 : -1;
}

void ui_to_fullwidth(char* text, int capacity) {
    if (text == nullptr || capacity <= 0) return;
    char out[kSaveLabelBytes];
    // At most kSaveLabelBytes bytes are written, however large capacity is, since out holds no
    // more.
    const int limit = capacity < kSaveLabelBytes ? capacity : kSaveLabelBytes;
    int in = 0, used = 0;
    // Every step writes at most 2 bytes and leaves room for the NUL.
    while (in < capacity && text[in] != 0 && used + 2 < limit) {
        auto c = static_cast<u8>(text[in]);
        // A byte of 0x80 or above is taken with the next one as a double-byte character and copied
        // unchanged.
        if (c >= 0x80) {
            if (in + 1 >= capacity || text[in + 1] == 0) break;  // a lead byte without its trail
            out[used++] = text[in];
            out[used++] = text[in + 1];
            in += 2;
        } else if (c == ' ') {
            out[used++] = '\x81';
            out[used++] = '\x40';
            ++in;
        } else if (c >= '0' && c <= '9') {
            out[used++] = '\x82';
            // Digits become their full-width forms: '5' (0x35) becomes 0x82 0x54.
            out[used++] = static_cast<char>(c + 0x1F);
            ++in;
        } else {
            out[used++] = text[in];
            ++in;
        }
    }
    // The loop stops with used at most limit - 1, so the NUL always fits.
    out[used++] = 0;
    std::memcpy(text, out, static_cast<size_t>(used));
}

void ui_draw_save_slot_frames(int page, int row) {
    for (int i = 0; i < kSavePages; ++i)
        gfx_set_sprite(kFirstTabSprite + i, kTabX + kTabPitch * i, kTabY, kTabSize, kTabSize, kSheetSlot, 32 * i,
                       i == page ? 80 : 48);
    for (int r = 0; r < kSaveRowsPerPage; ++r)
        gfx_set_sprite(kFirstRowSprite + r, kRowX, kRowY + kRowPitch * r, kRowW, kRowH, kSheetSlot, 0,
                       r == row ? 112 : 176);
    gfx_clear_sprite(kBadgeSprite);
    // The badge marks the last slot saved to when it is on this page and used: slot 12 on page 2
    // puts it on row 2, at y 82 + 144 = 226.
    int badge_row = g_config_record.last_save_slot - page * kSaveRowsPerPage;
    if (badge_row >= 0 && badge_row < kSaveRowsPerPage && g_save_slot_labels[badge_row].used != 0)
        gfx_set_sprite(kBadgeSprite, kRowX, 82 + kRowPitch * badge_row, 56, 24, kSheetSlot, 520, 112);
}

void ui_build_save_slot_page(int page) {
    for (int i = 0; i < kSaveRowsPerPage; ++i) {
        SaveSlotLabel& row = g_save_slot_labels[i];
        std::memset(&row, 0, sizeof row);
        std::memset(&g_slot_head, 0, sizeof g_slot_head);  // a short file leaves zeros, never old bytes
        const int slot = page * kSaveRowsPerPage + i;
        if (app_read_save_slot_head(slot, &g_slot_head, sizeof g_slot_head) != 0) {
            // A slot whose head cannot be read counts as empty and keeps used at 0.
            std::memcpy(row.label, kEmptySlotText, sizeof kEmptySlotText);
            continue;
        }
        const u8* t = g_slot_head.game_state.saved_time;
        row.used = 1;
        // The label numbers slots from 1 and shows saved_time bytes 1 to 4; byte 0 is not shown.
        std::snprintf(row.label, sizeof row.label, kUsedSlotFormat, slot + 1, t[1], t[2], t[3], t[4]);
        ui_to_fullwidth(row.label, sizeof row.label);
    }
}

int ui_run_save_load_screen(int mode) {
    g_save_screen_mode = mode;
    gfx_load_picture(kBackgroundSlot, kBackgroundPicture);
    gfx_set_sprite(kBackgroundSprite, 0, 0, 640, 480, kBackgroundSlot, 0, 0);
    // mode 0 is saving and 1 loading; it also picks the caption from sheet x 0 or 224.
    gfx_set_sprite(kCaptionSprite, 18, 22, 224, 48, kSheetSlot, 224 * mode, 0);
    g_page = 0;
    g_row = -1;
    ui_build_save_slot_page(g_page);
    draw_labels();

    int result = -1;
    for (bool first = true;; first = false) {
        vm_wait_frames(1);
        const MouseState* mouse = inp_get_mouse_state();
        // g_row follows the pointer each frame, replacing any row set by the keys.
        g_row = inp_hit_test_grid(kRowX, kRowY, kRowW, kRowH, 0, kRowPitch, 1, kSaveRowsPerPage);
        int tab = inp_hit_test_grid(kTabX, kTabY, kTabSize, kTabSize, kTabPitch, 0, kSavePages, 1);
        if (tab >= 0 && mouse->pressed == INP_MOUSE_LEFT) {
            g_page = tab;
            ui_build_save_slot_page(g_page);
            // Clearing Enter here keeps handle_keys from saving or loading in the same frame, even
            // with the pointer on a row.
            g_input_pressed &= ~INP_ENTER;  // the click turned the page; it confirms nothing
        }
        const u32 pressed = g_input_pressed;
        if (handle_keys(pressed, &result)) break;
        place_pointer(pressed);
        ui_draw_save_slot_frames(g_page, g_row);
        draw_labels();
        if (first) gfx_fade_in_from_black(20);
    }
    // A successful load skips the fade and clearing; saving and any failed or cancelled load leave
    // through leave_screen.
    if (mode == 0 || result != 0) leave_screen();
    g_game_state.glyph_count = 0;
    return result;
}

int ui_open_save_screen_from_menu() {
    // The scene for the save is copied into the state before the fade and clear change the
    // sprites.
    copy_scene_from_menu_backups();
    fade_frames_then_clear_front_end(60);
    int result = ui_run_save_load_screen(0);
    restore_menu_backups_and_fade_in();
    return result;
}

int ui_open_load_screen_from_menu(int mode) {
    if (mode == 0) gfx_fade_out_to_black(60);
    else fade_frames_then_clear_front_end(60);
    int result = ui_run_save_load_screen(1);
    // Menu backups come back only when opened with mode 1 and no load succeeded; with mode 0 only
    // a fade comes before the screen and nothing is restored.
    if (mode == 1 && result < 0) restore_menu_backups_and_fade_in();
    return result;
}

void ui_reset_save_screen_state() {
    g_page = 0;
    g_row = -1;
    reset_to_first_start(g_slot_head);
    reset_to_first_start(g_live_before_load);
    reset_to_first_start(g_loaded_record);
}
