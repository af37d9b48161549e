// The picture gallery: its built-in table, the seen marks, the pages of
// thumbnails and the full-screen viewer.
#pragma once

#include <array>

#include "plat_types.h"

constexpr int kGalleryEntryCount = 232;
constexpr int kGalleryColumns = 5;
constexpr int kGalleryRows = 4;
constexpr int kGalleryCells = kGalleryColumns * kGalleryRows;  // entries per page
constexpr int kGalleryPageCount = (kGalleryEntryCount - 1) / kGalleryCells + 1;  // 12

// Built-in, fixed: the picture each gallery entry shows, in display order
// (a negative value would mark an entry without a picture).
extern const std::array<s32, kGalleryEntryCount> g_gallery_pictures;
extern const int g_gallery_count;

// Per gallery screen: reset when the gallery opens.
extern s8 g_gallery_page;
extern s32 g_gallery_cursor_x, g_gallery_cursor_y;  // selected cell, both -1 for none
extern s32 g_gallery_col_rows[kGalleryColumns];     // cells in each column of the page
extern s32 g_gallery_row_cols[kGalleryRows];        // cells in each row of the page
extern u8 g_gallery_fades[kGalleryCells];           // 255 dim form, 0 bright form
extern s8 g_gallery_arrow_hover;                    // -1 left arrow, 1 right arrow, 0 neither
extern s32 g_gallery_view_entry, g_gallery_view_picture;

// Sets the seen bit of every entry that shows this picture.
void ui_mark_gallery_seen(int picture);
int ui_is_gallery_seen(int entry);
int ui_get_gallery_count();
int ui_count_gallery_seen();
// The entry's picture, -1 outside the table.
int ui_get_gallery_picture(int entry);
// The picture of cell 0-19 of the page shown.
int ui_get_gallery_cell_picture(int cell);
// The thumbnail's picture slot and source position: 0, or -1 for an entry no sheet holds.
int ui_locate_gallery_thumb(int entry, int* slot, int* x, int* y);
void ui_turn_gallery_page(u8 arg, int delta);
void ui_shape_gallery_page();
void ui_reset_gallery_fades();
// Seen count in digits on sprites first, first + 1, first + 2 from x, 16 px apart.
void ui_draw_gallery_count(int first_sprite, int number, int x);
void ui_draw_gallery();
void ui_draw_gallery_thumbs();
void ui_draw_gallery_cursor();
// The gallery screen; returns when the player leaves. arg is not acted on.
void ui_run_gallery(u8 arg);
void ui_run_gallery_viewer(u8 arg);
// Shows g_gallery_view_picture over the viewer's picture with a cross-fade.
void ui_show_gallery_picture(u8 arg);
// From start, steps by step (-1 or +1, wrapping) to the next entry that has a
// picture and is seen; stores it in *entry and returns its picture, -1 when
// there is none (or the step is neither -1 nor +1).
int ui_find_next_seen_picture(s32* entry, int start, int step);
