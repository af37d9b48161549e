// The gallery screen: twelve pages of 5 x 4 thumbnails, dim and bright forms
// that fade under the pointer, page arrows, the seen count and the cursor.
#include <algorithm>

#include "app/app_frame.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_sprites.h"
#include "input/inp_keys.h"
#include "input/inp_mouse.h"
#include "ui/ui_gallery.h"
#include "ui/ui_run_state.h"

// Per gallery screen: reset when it opens (and the page and cell by the viewer).
s8 g_gallery_page = 0;
s32 g_gallery_cursor_x = -1, g_gallery_cursor_y = -1;
s32 g_gallery_col_rows[kGalleryColumns] = {};
s32 g_gallery_row_cols[kGalleryRows] = {};
u8 g_gallery_fades[kGalleryCells] = {};
s8 g_gallery_arrow_hover = 0;

namespace {

// Slot 1 holds the background and slot 2 the sheet of frames, digits, arrows and page tabs. Slots
// 3 to 9 hold the seven thumbnail sheets.
constexpr int kBackgroundSlot = 1, kSheetSlot = 2, kFirstThumbSlot = 3, kLastSlot = 9;
constexpr int kFirstGalleryPicture = 30023;  // 30023 to 30031 into slots 1 to 9
// Each sheet holds 7 rows of 5 thumbnails of 90 x 68, so the 7 sheets cover 245 entries.
constexpr int kThumbsPerSheet = 35, kThumbSheetColumns = 5, kThumbSheetCount = 7;
constexpr int kThumbW = 90, kThumbH = 68;
// Column c starts at 86 + 95c and row r at 103 + 73r, which leaves 5 px between thumbnails.
constexpr int kCellX = 86, kCellY = 103, kCellStepX = 95, kCellStepY = 73;
constexpr int kPointerX = 168, kPointerY = 163;  // inside cell (0, 0)
constexpr int kCursorSprite = 385, kFirstDimSprite = 386, kFirstBrightSprite = 406;
constexpr int kCursorSrcX = 125, kCursorSrcY = 355, kLockedSrcX = 125, kLockedSrcY = 423;
constexpr int kBackgroundSprite = 607, kPageTabSprite = 603, kLeftArrowSprite = 605, kRightArrowSprite = 606;
constexpr int kCountSprite = 599, kCountX = 478, kCountY = 28, kDigitW = 16, kDigitH = 25;
constexpr int kLeftArrowX = 25, kRightArrowX = 577, kArrowY = 224, kArrowW = 38, kArrowH = 40;
constexpr int kLeftArrowSrcX = 436, kRightArrowSrcX = 474;
// Pages 0 to 8 use the first column of tab images, and later pages use a second column 82 px to
// the right.
constexpr int kPageTabX = 226, kPageTabY = 38, kPageTabW = 82, kPageTabH = 28, kPageTabColumnRows = 9;
constexpr int kScreenFadeFrames = 32;
constexpr int kKeyStepFrames = 10;
constexpr int kDimColour = 128;
// Each frame the selected thumbnail's fade drops by 30 and every other fade rises by 20. A
// thumbnail turns fully bright in 9 frames and fully dim again in 13.
constexpr int kSelectedFadeStep = 30, kOtherFadeStep = 20;
constexpr u32 kArrowKeys = INP_UP | INP_DOWN | INP_LEFT | INP_RIGHT;

int cell_x(int column) { return kCellX + kCellStepX * column; }
int cell_y(int row) { return kCellY + kCellStepY * row; }
bool has_selection() { return g_gallery_cursor_x >= 0 && g_gallery_cursor_y >= 0; }
// This is 20 entries on every page except page 11, where 232 - 220 leaves 12.
int page_cells() { return std::min(kGalleryCells, ui_get_gallery_count() - kGalleryCells * g_gallery_page); }

void select_cell(int column, int row) {
    g_gallery_cursor_x = column;
    g_gallery_cursor_y = row;
}

// The held arrow moves the cursor one cell, wrapping within the column or row.
void step_cursor(u32 held) {
    s32& x = g_gallery_cursor_x;
    s32& y = g_gallery_cursor_y;
    // Wrapping uses the counts for the page shown, so on a short page it stops at the last filled
    // cell. With 12 cells, up from row 0 of column 3 goes to row 1. The last branch takes right,
    // since the caller has seen some arrow held.
    if ((held & INP_UP) != 0) y = y == 0 ? g_gallery_col_rows[x] - 1 : y - 1;
    else if ((held & INP_DOWN) != 0) y = y >= g_gallery_col_rows[x] - 1 ? 0 : y + 1;
    else if ((held & INP_LEFT) != 0) x = x == 0 ? g_gallery_row_cols[y] - 1 : x - 1;
    else x = x >= g_gallery_row_cols[y] - 1 ? 0 : x + 1;
}

// The cell under the pointer, or none; cells past the page's last entry count as none.
void select_cell_under_pointer() {
    // The hit index counts along rows, so index 7 is column 2 of row 1.
    int cell = inp_hit_test_grid(kCellX, kCellY, kThumbW, kThumbH, kCellStepX, kCellStepY, kGalleryColumns, kGalleryRows);
    if (cell < 0 || cell >= page_cells()) select_cell(-1, -1);
    else select_cell(cell % kGalleryColumns, cell / kGalleryColumns);
}

// After the viewer the cell it showed last stays selected until the pointer
// moves off the place where the viewer left it.
struct SelectionHold {
    bool on = false;
    s32 x = 0, y = 0;
};
SelectionHold g_selection_hold;

void hold_selection_at_pointer() {
    const MouseState& mouse = *inp_get_mouse_state();
    g_selection_hold = {true, mouse.client_x, mouse.client_y};
}

bool selection_held() {
    if (!g_selection_hold.on) return false;
    const MouseState& mouse = *inp_get_mouse_state();
    // The hold ends at the first frame the pointer is elsewhere, and it does not come back when
    // the pointer returns.
    g_selection_hold.on = mouse.client_x == g_selection_hold.x && mouse.client_y == g_selection_hold.y;
    return g_selection_hold.on;
}

// Turns a click on a page arrow into the page key it stands for.
u32 pressed_with_arrows(const MouseState& mouse) {
    u32 pressed = g_input_pressed;
    u32 arrow_key = 0;
    g_gallery_arrow_hover = 0;
    if (inp_hit_test_rect(kLeftArrowX, kArrowY, kArrowW, kArrowH) != 0) {
        g_gallery_arrow_hover = -1;
        arrow_key = INP_PAGE_DOWN;
    } else if (inp_hit_test_rect(kRightArrowX, kArrowY, kArrowW, kArrowH) != 0) {
        g_gallery_arrow_hover = 1;
        arrow_key = INP_PAGE_UP;
    }
    // A click on an arrow drops Enter, so the same click does not also open a cell. The left arrow
    // gives PageDown, which turns back a page, and the right arrow gives PageUp.
    if (arrow_key != 0 && mouse.pressed == INP_MOUSE_LEFT) pressed = (pressed & ~INP_ENTER) | arrow_key;
    return pressed;
}

// One frame of the grid; false when the player leaves.
bool run_gallery_frame(u8 arg, int& key_delay) {
    // The frame step comes first so the mouse and key state read below belong to this frame.
    app_frame_step();
    const MouseState& mouse = *inp_get_mouse_state();
    if (mouse.pressed == INP_MOUSE_RIGHT) return false;
    const u32 pressed = pressed_with_arrows(mouse);
    const u32 held = g_input_held;
    if (inp_left_pressed()) {
        // A click opens the cell it lands on, also when the pointer arrived in
        // this frame or rests elsewhere than the cell the viewer left lit; the
        // cursor frame stands on that cell while the viewer fades in.
        g_selection_hold.on = false;
        select_cell_under_pointer();
        ui_draw_gallery_cursor();
    }
    if ((pressed & INP_ENTER) != 0) {
        if (has_selection()) {
            // The viewer runs to its end inside this frame. The hold then keeps its last cell
            // selected while the pointer stays where it was.
            ui_run_gallery_viewer(arg);
            hold_selection_at_pointer();
        }
    } else if ((pressed & INP_ESCAPE) != 0) {
        return false;
    } else if ((pressed & INP_PAGE_DOWN) != 0) {
        ui_turn_gallery_page(arg, -1);
        // A new page ends the hold, so the pointer chooses the cell again.
        g_selection_hold.on = false;
    } else if ((pressed & INP_PAGE_UP) != 0) {
        ui_turn_gallery_page(arg, 1);
        g_selection_hold.on = false;
    } else if (key_delay == 0 && (held & kArrowKeys) != 0) {
        if (!has_selection()) select_cell(0, 0);
        else step_cursor(held);
        key_delay = kKeyStepFrames;
    }
    // While an arrow is held, the pointer is moved inside the cursor's cell so that the pointer
    // selection below agrees with the keys. Cell (2, 1) puts the pointer at 358, 236.
    if ((held & kArrowKeys) != 0) {
        if (!has_selection()) select_cell(0, 0);
        inp_set_cursor_pos(kPointerX + kCellStepX * g_gallery_cursor_x, kPointerY + kCellStepY * g_gallery_cursor_y);
    }
    // Unless the hold is on, the cell under the pointer, or none, becomes the selection each
    // frame.
    if (!selection_held()) select_cell_under_pointer();
    ui_draw_gallery();
    // The delay counts down after the frame is drawn, also on frames where no arrow is held.
    if (key_delay > 0) --key_delay;
    return true;
}

}  // namespace

// Page 3, cell 5 is entry 65.
int ui_get_gallery_cell_picture(int cell) { return ui_get_gallery_picture(cell + kGalleryCells * g_gallery_page); }

int ui_locate_gallery_thumb(int entry, int* slot, int* x, int* y) {
    if (entry < 0 || entry >= kThumbsPerSheet * kThumbSheetCount) return -1;
    // Entry 40 lies on the second sheet, slot 4, at place 5, which gives x 0 and y 68.
    int place = entry % kThumbsPerSheet;
    *slot = kFirstThumbSlot + entry / kThumbsPerSheet;
    *x = place % kThumbSheetColumns * kThumbW;
    *y = place / kThumbSheetColumns * kThumbH;
    return 0;
}

void ui_shape_gallery_page() {
    const int cells = page_cells();
    // Column i holds cells i, i + 5 and so on below the count. With 12 cells, columns 0 and 1 have
    // 3 rows and columns 2 to 4 have 2. A full page gives 4 in every column.
    for (int i = 0; i < kGalleryColumns; ++i) g_gallery_col_rows[i] = (cells - i - 1) / kGalleryColumns + 1;
    // Rows fill from the top, so 12 cells give rows of 5, 5, 2 and 0.
    for (int j = 0; j < kGalleryRows; ++j) g_gallery_row_cols[j] = std::clamp(cells - kGalleryColumns * j, 0, kGalleryColumns);
}

void ui_turn_gallery_page(u8, int delta) {
    int page = g_gallery_page + delta;
    // Pages wrap: page 0 follows page 11, and page 11 comes before page 0.
    if (page >= kGalleryPageCount) page = 0;
    if (page < 0) page = kGalleryPageCount - 1;
    g_gallery_page = static_cast<s8>(page);
    ui_shape_gallery_page();
    // A cursor on a cell the new page lacks goes back to cell (0, 0).
    if (has_selection() && kGalleryColumns * g_gallery_cursor_y + g_gallery_cursor_x >= page_cells()) select_cell(0, 0);
}

void ui_reset_gallery_fades() {
    for (u8& fade : g_gallery_fades) fade = 255;
}

void ui_draw_gallery_count(int first_sprite, int number, int x) {
    // Leading zeros are not drawn. For 57 only the second and third sprites are set, from x + 16.
    // Digit images sit 22 px apart from x 3 at y 330 of the sheet.
    const int digits[] = {number / 100 % 10, number / 10 % 10, number % 10};
    const bool shown[] = {number >= 100, number >= 10, true};
    for (int i = 0; i < 3; ++i) {
        if (!shown[i]) continue;
        gfx_set_sprite(first_sprite + i, x + kDigitW * i, kCountY, kDigitW, kDigitH, kSheetSlot, 22 * digits[i] + 3, 330);
    }
}

void ui_draw_gallery_cursor() {
    if (!has_selection()) {
        gfx_clear_sprite(kCursorSprite);
        return;
    }
    // As g_frame_count advances by one per frame, d runs 0 to 196 in steps of 4 and t climbs to
    // 100 and falls back. The alpha therefore pulses between 155 and 255 once every 50 frames.
    int d = static_cast<int>(4 * g_frame_count % 200);
    int t = d <= 100 ? d : 200 - d;
    gfx_set_sprite(kCursorSprite, cell_x(g_gallery_cursor_x), cell_y(g_gallery_cursor_y), kThumbW, kThumbH, kSheetSlot,
                   kCursorSrcX, kCursorSrcY);
    gfx_set_sprite_argb(kCursorSprite, 155 + t, 255, 255, 255);
}

void ui_draw_gallery_thumbs() {
    const int base = kGalleryCells * g_gallery_page;
    const int selected = has_selection() ? kGalleryColumns * g_gallery_cursor_y + g_gallery_cursor_x : -1;
    for (int k = 0; k < kGalleryCells; ++k) {
        // Both forms are cleared first, so cells without a picture stay empty, such as cells 12 to
        // 19 of page 11.
        gfx_clear_sprite(kFirstDimSprite + k);
        gfx_clear_sprite(kFirstBrightSprite + k);
        if (ui_get_gallery_cell_picture(k) < 0) continue;
        const int entry = base + k;
        // An unseen entry shows the locked image from the slot 2 sheet instead of its thumbnail.
        int slot = kSheetSlot, src_x = kLockedSrcX, src_y = kLockedSrcY;
        if (ui_is_gallery_seen(entry) != 0) ui_locate_gallery_thumb(entry, &slot, &src_x, &src_y);
        const int x = cell_x(k % kGalleryColumns), y = cell_y(k / kGalleryColumns);
        u8& fade = g_gallery_fades[k];
        // The grey dim form and the bright form overlap with alphas that add to 255. At fade 200
        // the dim form is drawn at 200 and the bright form at 55, and at 255 or 0 only one form is
        // set.
        if (fade > 0) {
            gfx_set_sprite(kFirstDimSprite + k, x, y, kThumbW, kThumbH, slot, src_x, src_y);
            gfx_set_sprite_argb(kFirstDimSprite + k, fade, kDimColour, kDimColour, kDimColour);
        }
        if (fade < 255) {
            gfx_set_sprite(kFirstBrightSprite + k, x, y, kThumbW, kThumbH, slot, src_x, src_y);
            gfx_set_sprite_argb(kFirstBrightSprite + k, 255 - fade, 255, 255, 255);
        }
        // The fade moves after drawing, so each change shows on the next frame. It stops at 0 and
        // 255.
        fade = k == selected ? static_cast<u8>(std::max(0, fade - kSelectedFadeStep))
                             : static_cast<u8>(std::min(255, fade + kOtherFadeStep));
    }
}

void ui_draw_gallery() {
    ui_draw_gallery_cursor();
    gfx_set_sprite(kLeftArrowSprite, kLeftArrowX, kArrowY, kArrowW, kArrowH, kSheetSlot, kLeftArrowSrcX,
                   g_gallery_arrow_hover == -1 ? kArrowH : 0);
    gfx_set_sprite(kRightArrowSprite, kRightArrowX, kArrowY, kArrowW, kArrowH, kSheetSlot, kRightArrowSrcX,
                   g_gallery_arrow_hover == 1 ? kArrowH : 0);
    const int page = g_gallery_page;
    const bool first_column = page < kPageTabColumnRows;
    gfx_set_sprite(kPageTabSprite, kPageTabX, kPageTabY, kPageTabW, kPageTabH, kSheetSlot, first_column ? 0 : kPageTabW,
                   kPageTabH * (first_column ? page : page - kPageTabColumnRows));
    ui_draw_gallery_thumbs();
}

void ui_run_gallery(u8 arg) {
    // Every per-screen value is reset before the first draw, which reads them.
    ui_reset_gallery_fades();
    g_gallery_page = 0;
    g_gallery_arrow_hover = 0;
    select_cell(-1, -1);
    g_selection_hold = {};
    ui_shape_gallery_page();
    for (int slot = kBackgroundSlot; slot <= kLastSlot; ++slot)
        gfx_load_picture(slot, kFirstGalleryPicture + slot - kBackgroundSlot);
    gfx_set_sprite(kBackgroundSprite, 0, 0, 640, 480, kBackgroundSlot, 0, 0);
    ui_draw_gallery_count(kCountSprite, ui_count_gallery_seen(), kCountX);
    ui_draw_gallery();
    // The screen fades in only after the first full draw. It fades out before its sprites and
    // slots are released.
    gfx_fade_in_from_black(kScreenFadeFrames);
    int key_delay = 0;
    while (run_gallery_frame(arg, key_delay)) {
    }
    gfx_fade_out_to_black(kScreenFadeFrames);
    gfx_clear_all_sprites();
    for (int slot = kBackgroundSlot; slot <= kLastSlot; ++slot) gfx_release_picture_slot(slot);
}

void ui_reset_gallery_state() {
    reset_to_first_start(g_gallery_page);
    g_gallery_cursor_x = g_gallery_cursor_y = -1;
    reset_to_first_start(g_gallery_col_rows);
    reset_to_first_start(g_gallery_row_cols);
    reset_to_first_start(g_gallery_fades);
    reset_to_first_start(g_gallery_arrow_hover);
    reset_to_first_start(g_selection_hold);
}
