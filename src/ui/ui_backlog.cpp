// The backlog screen: the last history lines over the dimmed scene, scrolled
// by keys, wheel and buttons, with the voice of a line played again on a click.
#include "app/app_frame.h"
#include "audio/snd_channels.h"
#include "gfx/gfx_anims.h"
#include "gfx/gfx_parts.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_layout.h"
#include "gfx/txt_text_errors.h"
#include "input/inp_keys.h"
#include "input/inp_mouse.h"
#include "script/vm_game_state.h"
#include "script/vm_message.h"
#include "ui/ui_history.h"
#include "ui/ui_scene_backup.h"

namespace {

constexpr int kRows = 16;
constexpr int kRowX = 36, kRowY = 24, kRowW = 546, kRowH = 26;
constexpr int kRepeatFrames = 10;
constexpr int kSpriteUpButton = 384, kSpriteDownButton = 385;
constexpr int kSpriteVoiceHighlight = 579, kSpriteOverlay = 580;
constexpr int kFirstWindowSprite = 576, kWindowSpriteEnd = 640;

struct Backlog {
    int top = 0;           // history line on row 0
    int repeat = 0;        // frames before a held scroll key acts again
    bool up_lit = false;   // the pointer rests on a scroll button
    bool down_lit = false;
    bool redraw = true;
};

int visible_rows(const Backlog& b) {
    int rows = g_history_count - b.top;
    return rows < kRows ? rows : kRows;
}

bool key_newly_down(u8 key) { return g_key_state[key] != 0 && g_key_state_prev[key] == 0; }

// The row under the pointer that shows a line, or -1.
int row_under_pointer(const Backlog& b) {
    int row = inp_hit_test_grid(kRowX, kRowY, kRowW, kRowH, 0, kRowH, 1, kRows);
    return row >= 0 && row < visible_rows(b) ? row : -1;
}

void hide_scene_for_backlog() {
    ui_save_sprite_table();
    ui_save_anim_slots();
    for (AnimSlot& slot : g_anim_slots) slot.shown = 0;
    for (int s = kFirstWindowSprite; s < kWindowSpriteEnd; ++s) g_sprites[s].active = 0;
    gfx_hide_parts(0, g_game_state.parts_count);
    g_game_state.parts_count = 0;
    txt_hide_glyphs(0, g_game_state.glyph_count);
    g_game_state.glyph_count = 0;
    gfx_set_sprite(kSpriteOverlay, 0, 0, 640, 480, 0, 0, 0);
    gfx_make_fill_sprite(kSpriteOverlay);
    gfx_set_sprite_argb(kSpriteOverlay, 160, 0, 0, 0);
}

// A press on a scroll button acts as its key held; resting on it lights it.
void scroll_buttons(Backlog& b, const MouseState& mouse) {
    struct Area {
        int y;
        u32 key;
        bool up;
    } const areas[] = {{16, INP_PAGE_UP, true}, {240, INP_PAGE_DOWN, false}};
    for (const Area& area : areas) {
        if (inp_hit_test_rect(600, area.y, 22, 224) == 0) continue;
        if (mouse.pressed == INP_MOUSE_LEFT) {
            g_input_held |= area.key;
            g_input_pressed &= ~INP_ENTER;
        } else {
            b.up_lit = area.up;
            b.down_lit = !area.up;
        }
        return;
    }
    b.up_lit = b.down_lit = false;
}

// The first held scroll key acts; false when PageDown at the end leaves.
bool scroll_keys(Backlog& b) {
    const int count = g_history_count;
    const u32 held = g_input_held;
    if ((held & INP_PAGE_UP) != 0) {
        b.top = b.top - kRows < 0 ? 0 : b.top - kRows;
    } else if ((held & INP_PAGE_DOWN) != 0) {
        if (b.top + 2 * kRows > count) {
            if (b.top + kRows == count || count <= kRows) return false;
            b.top = count - kRows;
        } else {
            b.top += kRows;
        }
    } else if ((held & INP_UP) != 0) {
        if (b.top > 0) --b.top;
    } else if ((held & INP_DOWN) != 0) {
        if (b.top + kRows < count) ++b.top;
    } else if ((held & INP_LEFT) != 0) {
        b.top = b.top - kRows < 0 ? 0 : b.top - kRows;
    } else if ((held & INP_RIGHT) != 0) {
        if (b.top + 2 * kRows > count) b.top = count > kRows ? count - kRows : 0;
        else b.top += kRows;
    } else {
        return true;
    }
    b.repeat = kRepeatFrames;
    b.redraw = true;
    return true;
}

// One frame's input; false when the player leaves.
bool handle_input(Backlog& b) {
    const MouseState& mouse = *inp_get_mouse_state();
    const int row = row_under_pointer(b);
    scroll_buttons(b, mouse);
    if (mouse.pressed == INP_MOUSE_RIGHT) return false;
    if (mouse.scroll != 0) b.repeat = 0;  // each wheel step acts at once
    if ((g_input_pressed & INP_ENTER) != 0) {
        if (row >= 0 && g_history_lines[b.top + row].voice != 0) snd_play_voice(g_history_lines[b.top + row].voice);
        return true;
    }
    if (key_newly_down(DIK_ESCAPE) || key_newly_down(DIK_NUMPAD0)) return false;
    if ((g_input_pressed & INP_SHIFT) != 0 || b.repeat != 0) return true;
    return scroll_keys(b);
}

void draw_lines(Backlog& b) {
    txt_hide_glyphs(0, g_game_state.glyph_count);
    g_game_state.glyph_count = 0;
    for (int r = 0; r < visible_rows(b); ++r) {
        const HistoryLine& line = g_history_lines[b.top + r];
        g_game_state.name_shown = line.is_name;
        int length = line.length < kHistoryTextBytes ? line.length : kHistoryTextBytes;
        // Keyed by the place its text came from: a line of a text told already is not told again.
        txt_name_next_text(ui_history_line_source(b.top + r), "history line %d", b.top + r + 1);
        txt_layout_message(line.text, length, kRowX, kRowY + kRowH * r, kRowW, kTextWhite, 0);
    }
    b.redraw = false;
}

// Lights every adjacent visible row of the same voiced message as the row under the pointer.
void draw_voice_highlight(const Backlog& b) {
    const int row = row_under_pointer(b);
    const u16 voice = row >= 0 ? g_history_lines[b.top + row].voice : 0;
    if (voice == 0) {
        gfx_clear_sprite(kSpriteVoiceHighlight);
        return;
    }
    int first = row, last = row;
    while (first > 0 && g_history_lines[b.top + first - 1].voice == voice) --first;
    while (last + 1 < visible_rows(b) && g_history_lines[b.top + last + 1].voice == voice) ++last;
    gfx_set_sprite(kSpriteVoiceHighlight, kRowX, kRowY + kRowH * first, kRowW, kRowH * (last - first + 1), 0, 0, 0);
    gfx_make_fill_sprite(kSpriteVoiceHighlight);
    gfx_set_sprite_argb(kSpriteVoiceHighlight, 128, 0, 255, 255);
}

void draw_scroll_buttons(const Backlog& b) {
    gfx_set_sprite(kSpriteUpButton, 600, 16, 22, 220, kSystemSheetSlot, b.up_lit ? 502 : 480, 0);
    gfx_set_sprite(kSpriteDownButton, 600, 236, 22, 220, kSystemSheetSlot, b.down_lit ? 568 : 546, 0);
}

void leave_backlog() {
    g_compact_lines = 0;
    snd_stop_voice();
    txt_hide_glyphs(0, g_game_state.glyph_count);
    g_game_state.glyph_count = 0;
    for (int sprite : {kSpriteVoiceHighlight, kSpriteDownButton, kSpriteUpButton, kSpriteOverlay})
        gfx_clear_sprite(sprite);
    ui_restore_sprite_table();
    ui_restore_anim_slots();
}

}  // namespace

namespace {
// The backlog lays out its lines closer together. Every way out of it gives
// the normal spacing back, the game thread's end inside it too (a confirmed
// quit throws out of its frame step), so no later layout keeps its spacing.
struct CompactLines {
    CompactLines() { g_compact_lines = 1; }
    ~CompactLines() { g_compact_lines = 0; }
    CompactLines(const CompactLines&) = delete;
    CompactLines& operator=(const CompactLines&) = delete;
};
}  // namespace

void ui_run_line_backlog() {
    if (g_history_count <= 0) return;
    Backlog b;
    b.top = g_history_count > kRows ? g_history_count - kRows : 0;
    // The input that opened the backlog does not scroll it at once.
    if (g_wheel_up != 0 || (g_input_held & INP_UP) != 0 || (g_input_pressed & INP_PAGE_UP) != 0) b.repeat = kRepeatFrames;
    snd_stop_voice();
    snd_stop_se1();
    CompactLines compact;
    hide_scene_for_backlog();
    for (bool first = true;; first = false) {
        app_frame_step();
        if (!first && !handle_input(b)) break;
        if (b.redraw) draw_lines(b);
        draw_voice_highlight(b);
        draw_scroll_buttons(b);
        if (b.repeat > 0) --b.repeat;
    }
    leave_backlog();
}
