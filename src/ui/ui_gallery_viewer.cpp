// The gallery's viewer: a seen picture full screen, stepping through the
// other seen entries, and the gallery page shown again on leaving.
#include "app/app_frame.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_sprites.h"
#include "input/inp_keys.h"
#include "input/inp_mouse.h"
#include "ui/ui_gallery.h"

// Per viewer visit.
s32 g_gallery_view_entry = 0;
// The picture number now in the viewer slot; step_to_next_seen compares a newly found picture with
// it to choose between a crossfade and a blink.
s32 g_gallery_view_picture = 0;

namespace {

constexpr int kViewerSlot = 13;
constexpr int kViewerSprite = 384;
// Screen fades into and out of the viewer take 32 frames; the blink for a step that finds the same
// picture takes 16 frames each way.
constexpr int kScreenFadeFrames = 32;
constexpr int kBlinkFrames = 16;
constexpr int kCrossfadeMs = 250;

void show_viewer_picture() {
    gfx_load_picture(kViewerSlot, g_gallery_view_picture);
    gfx_set_sprite(kViewerSprite, 0, 0, 640, 480, kViewerSlot, 0, 0);
}

// The direction the frame's input asks for: 1 next, -1 previous, 0 none; leave set on leaving.
int viewer_step(bool& leave) {
    // A right click leaves before any key is read, and a middle click counts as Backspace,
    // stepping back; when both directions are pressed, Enter or Page Up wins, and Escape leaves
    // only in a frame with no step key.
    const MouseState& mouse = *inp_get_mouse_state();
    leave = mouse.pressed == INP_MOUSE_RIGHT;
    if (leave) return 0;
    u32 pressed = g_input_pressed;
    if (mouse.pressed == INP_MOUSE_MIDDLE) pressed |= INP_BACKSPACE;
    if ((pressed & (INP_ENTER | INP_PAGE_UP)) != 0) return 1;
    if ((pressed & (INP_BACKSPACE | INP_PAGE_DOWN)) != 0) return -1;
    leave = (pressed & INP_ESCAPE) != 0;
    return 0;
}

void step_to_next_seen(u8 arg, int step) {
    // The search writes into a copy, so a negative result leaves the viewed entry as it was.
    s32 entry = g_gallery_view_entry;
    int picture = ui_find_next_seen_picture(&entry, g_gallery_view_entry, step);
    if (picture < 0) return;
    g_gallery_view_entry = entry;
    if (picture != g_gallery_view_picture) {
        g_gallery_view_picture = picture;
        ui_show_gallery_picture(arg);
    } else {
        // Nothing else is seen: the same picture blinks through black.
        gfx_fade_out_to_black(kBlinkFrames);
        gfx_fade_in_from_black(kBlinkFrames);
    }
}

}  // namespace

void ui_show_gallery_picture(u8) {
    gfx_set_effects_unskippable(1);
    show_viewer_picture();
    gfx_start_crossfade(kViewerSprite, kCrossfadeMs);
    gfx_wait_sprite_effect(kViewerSprite);
    gfx_set_effects_unskippable(0);
}

void ui_run_gallery_viewer(u8 arg) {
    const int cell = kGalleryColumns * g_gallery_cursor_y + g_gallery_cursor_x;
    const int entry = kGalleryCells * g_gallery_page + cell;
    // Nothing happens, not even a fade, when the cursor's cell has no picture or its entry has not
    // been seen.
    if (ui_get_gallery_cell_picture(cell) < 0 || ui_is_gallery_seen(entry) == 0) return;
    g_gallery_view_picture = ui_find_next_seen_picture(&g_gallery_view_entry, entry - 1, 1);
    gfx_fade_out_to_black(kScreenFadeFrames);
    show_viewer_picture();
    gfx_fade_in_from_black(kScreenFadeFrames);
    for (;;) {
        app_frame_step();
        bool leave = false;
        int step = viewer_step(leave);
        if (leave) break;
        if (step != 0) step_to_next_seen(arg, step);
    }
    gfx_fade_out_to_black(kScreenFadeFrames);
    gfx_clear_sprite(kViewerSprite);
    gfx_release_picture_slot(kViewerSlot);
    ui_reset_gallery_fades();
    // The gallery reopens where the viewer stopped: were there 4 columns and 3 rows (12 cells),
    // entry 17 would give page 1, x 17 % 4 = 1 and y 17 / 4 % 3 = 1.
    const int last = g_gallery_view_entry;
    g_gallery_page = static_cast<s8>(last / kGalleryCells);
    g_gallery_cursor_x = last % kGalleryColumns;
    g_gallery_cursor_y = last / kGalleryColumns % kGalleryRows;
    ui_shape_gallery_page();
    ui_draw_gallery();
    gfx_fade_in_from_black(kScreenFadeFrames);
}
