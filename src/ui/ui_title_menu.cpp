// The two-page title menu: the opening pictures, the items and their
// selection, which follows the pointer while the arrow keys move the pointer.
#include "app/app_frame.h"
#include "app/app_system_file.h"
#include "audio/snd_channels.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_sprites.h"
#include "input/inp_keys.h"
#include "input/inp_mouse.h"
#include "ui/ui_title.h"

// Per program run (see the header).
s32 g_title_page = 0;
// Per menu entry.
s32 g_title_selection[2] = {-1, -1};
s32 g_title_item_counts[2] = {2, 3};

namespace {

constexpr int kFirstOpeningSlot = 1, kSecondOpeningSlot = 2, kBackgroundSlot = 3, kItemSheetSlot = 4;
constexpr int kTitlePictures[] = {30005, 30006, 30007, 30008};  // into slots 1 to 4
constexpr int kTitleBgm = 10;
constexpr int kBaseSprite = 415;
constexpr int kOverlaySprite = 384;  // drawn above the items
constexpr int kFirstItemSprite = 386;
constexpr int kItemSpriteCount = 4;
constexpr int kItemX = 205, kItemY = 335, kItemW = 230, kItemH = 35, kItemPitch = 36;
constexpr int kItemSheetPlainX = 230, kItemSheetPageRows = 105;
constexpr int kPointerX = 421, kPointerY = 363;  // inside item 0's cell
constexpr int kOpeningHoldFrames = 120;
constexpr int kOpeningFadeMs = 1000;
constexpr int kMenuFadeFrames = 60;
constexpr int kKeyStepFrames = 8;
constexpr int kExtraPageItem = 2;  // page 0's item that opens page 1

void show_full_screen(int sprite, int slot) { gfx_set_sprite(sprite, 0, 0, 640, 480, slot, 0, 0); }

// The first opening picture for up to 120 frames; Enter, a click or Home skips
// the rest of the hold and the cross-fade. The pressed word is read only after
// a frame of the opening, so a press left from before the title skips nothing.
void show_opening_pictures() {
    show_full_screen(kBaseSprite, kFirstOpeningSlot);
    bool skipped = false;
    for (int frame = 0; frame < kOpeningHoldFrames; ++frame) {
        app_frame_step();
        if ((g_input_pressed & (INP_ENTER | INP_HOME)) != 0) {
            skipped = true;
            break;
        }
    }
    if (!skipped) {
        show_full_screen(kOverlaySprite, kSecondOpeningSlot);
        gfx_start_crossfade(kOverlaySprite, kOpeningFadeMs);
        gfx_wait_sprite_effect(kOverlaySprite);
        gfx_clear_sprite(kOverlaySprite);
    }
    show_full_screen(kBaseSprite, kSecondOpeningSlot);
    app_frame_step();
}

// Up moves to the item above (from the first or none to the last), Down to the
// item below (from the last to the first). True when the selection stepped.
bool step_selection(u32 pressed, s32& selection, int count) {
    if ((pressed & INP_UP) != 0) {
        selection = selection <= 0 ? count - 1 : selection - 1;
        return true;
    }
    if ((pressed & INP_DOWN) != 0) {
        selection = selection >= count - 1 ? 0 : selection + 1;
        return true;
    }
    return false;
}

// The item of the current page under the pointer, or -1.
s32 item_under_pointer() {
    return inp_hit_test_grid(kItemX, kItemY, kItemW, kItemH, 0, kItemPitch, 1, g_title_item_counts[g_title_page]);
}

// Runs the menu's frames until an item is confirmed.
void run_menu_frames() {
    int key_delay = kKeyStepFrames;
    for (;;) {
        app_frame_step();
        // A click confirms the item it lands on, also when the pointer arrived in
        // this frame, and that item shows lit as the menu fades out; Enter
        // confirms the item lit in the frame before.
        if (inp_left_pressed()) {
            g_title_selection[g_title_page] = item_under_pointer();
            ui_draw_title_items();
        }
        const u32 pressed = g_input_pressed;
        s32& selection = g_title_selection[g_title_page];
        if ((pressed & (INP_ESCAPE | INP_CTRL)) != 0) {
            if (g_title_page == 1) g_title_page = 0;
        } else if ((pressed & INP_ENTER) != 0) {
            if (g_title_page == 0 && selection == kExtraPageItem) g_title_page = 1;
            else if (selection >= 0) return;
        } else if (key_delay == 0 && step_selection(pressed, selection, g_title_item_counts[g_title_page])) {
            key_delay = kKeyStepFrames;
        }
        s32& shown = g_title_selection[g_title_page];
        if ((pressed & (INP_UP | INP_DOWN)) != 0 && shown >= 0) inp_set_cursor_pos(kPointerX, kPointerY + kItemPitch * shown);
        shown = item_under_pointer();
        ui_draw_title_items();
        if (key_delay > 0) --key_delay;
    }
}

}  // namespace

void ui_draw_title_items() {
    for (int i = 0; i < kItemSpriteCount; ++i) gfx_clear_sprite(kFirstItemSprite + i);
    const int page = g_title_page;
    for (int i = 0; i < g_title_item_counts[page]; ++i) {
        int src_x = i == g_title_selection[page] ? 0 : kItemSheetPlainX;
        gfx_set_sprite(kFirstItemSprite + i, kItemX, kItemY + kItemPitch * i, kItemW, kItemH, kItemSheetSlot, src_x,
                       kItemH * i + kItemSheetPageRows * page);
    }
}

int ui_show_title_menu(u8, s32* choice) {
    for (int i = 0; i < 4; ++i) gfx_load_picture(i + 1, kTitlePictures[i]);
    gfx_set_effects_unskippable(1);
    snd_stop_bgm();
    snd_play_bgm(kTitleBgm);
    g_title_selection[0] = g_title_selection[1] = -1;
    const bool first_entry = *choice == kTitleFirstEntry;
    if (first_entry) {
        g_title_page = 0;
        show_opening_pictures();
    }
    g_title_item_counts[0] = g_system_record.system_vars[1] != 0 ? 3 : 2;
    show_full_screen(kBaseSprite, kBackgroundSlot);
    ui_draw_title_items();
    if (first_entry) {
        // The second opening picture dissolves into the menu.
        show_full_screen(kOverlaySprite, kSecondOpeningSlot);
        gfx_start_fade_out_release(kOverlaySprite, kOpeningFadeMs);
        gfx_wait_sprite_effect(kOverlaySprite);
    } else {
        gfx_fade_in_from_black(kMenuFadeFrames);
    }
    run_menu_frames();
    snd_stop_bgm();
    gfx_fade_out_to_black(kMenuFadeFrames);
    gfx_clear_all_sprites();
    for (int slot = 1; slot <= 4; ++slot) gfx_release_picture_slot(slot);
    gfx_set_effects_unskippable(0);
    *choice = g_title_selection[g_title_page] + 2 * g_title_page;
    return *choice;
}
