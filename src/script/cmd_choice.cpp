// Choices: the choice-add command fills the slots; the choice command shows
// them as a numbered list, waits for a pick and jumps to its target.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "app/app_frame.h"
#include "app/app_system_file.h"
#include "gfx/gfx_parts.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_layout.h"
#include "gfx/txt_text_errors.h"
#include "input/inp_keys.h"
#include "input/inp_mouse.h"
#include "plat_log.h"
#include "script/vm_choice.h"
#include "script/vm_commands.h"
#include "script/vm_game_state.h"
#include "script/vm_interp.h"
#include "script/vm_message.h"
#include "script/vm_operand.h"
#include "script/vm_restore.h"
#include "ui/ui_history.h"
#include "ui/ui_title.h"
#include "script/vm_run_state.h"

ChoiceRowGlyphs g_choice_rows[kChoiceVisibleRows];

namespace {

// Per game, beside the slots (which keep only a copy of each text): where
// each slot's text stands in its script, with the choice's id in detail.
TextPlace g_choice_text_places[kChoiceSlots];

constexpr int kRowTop = 342, kRowPitch = 26, kNumberX = 70, kCell = 26, kRowTextWidth = 468;
constexpr u16 kFullWidthZero = 0x824F, kFullWidthStop = 0x8144;
constexpr int kSpriteHighlight = 590, kSpriteArrowUp = 591, kSpriteArrowDown = 592;
constexpr int kRepeatFrames = 10;
constexpr int kScrolledListGlyphs = 84;  // four rows of at most 21 glyphs
// Sprites shown and hidden with the list's window.
constexpr int kListSprites[] = {kSpriteWindowFill, kSpriteModeMark, kSpriteModeMarkFill, 608, 609, 610, 611, 612,
                                kSpriteButtonBar, kSpriteModeButtonMark, kSpriteHighlight, kSpriteArrowUp,
                                kSpriteArrowDown, 593, 594, 595, 596};
constexpr int kClearedAfterList[] = {593, 594, 595, 596, kSpriteArrowUp, kSpriteArrowDown, kSpriteHighlight};

struct ChoiceList {
    int count = 0;        // choices in the slots
    int first_shown = 0;  // the choice on row 0
    int selected = -1;    // the selected row, -1 none
    int repeat = 0;       // frames before a held Up or Down acts again
    bool redraw = false;
    bool visible = true;
    int prefix[kChoiceVisibleRows] = {};  // glyphs of each row's number and stop
};

bool choice_taken(int c) {
    return app_test_seen_bit(g_system_record.choice_seen, kChoiceSeenBits, g_game_state.choice_id[c]);
}

int text_length(int c) { return vm_field_text_length(g_game_state.choice_text[c], kChoiceTextBytes); }

void put_glyph(u16 code, int x, int y, u32 colour) {
    u16& count = g_game_state.glyph_count;
    if (count >= kGlyphSpriteCount) return;
    txt_put_glyph(code, x, y, colour, 0, count);
    count = static_cast<u16>(count + 1);
}

// A row shows what fits its line: glyphs the layout wrapped onto a second line
// would stand over the next row, so they are hidden and their numbers given back.
// Returns the glyphs that show.
int keep_to_row(int text_first, int y) {
    u16& count = g_game_state.glyph_count;
    const int end = count;
    for (int n = text_first; n < end; ++n) {
        if (g_sprites[kGlyphFirstSprite + n].y == y) continue;
        txt_hide_glyphs(n, end);
        count = static_cast<u16>(n);
        return n - text_first;
    }
    return end - text_first;
}

// Where choice c's text comes from: the choice-add that filled its slot when
// the slot still holds that command's text (a load brings slots filled
// elsewhere, even in another run), otherwise its place in the list.
TextPlace choice_text_place(int c, const TextPlace& listed) {
    const TextPlace& added = g_choice_text_places[c];
    const GameState& s = g_game_state;
    const u32 length = static_cast<u32>(text_length(c));
    const bool same = added.owner == TEXT_CHOICE && added.script == s.script_no && added.detail == s.choice_id[c] &&
                      vm_script_holds(added.at, length) &&
                      std::memcmp(s.choice_text[c], g_script_code + added.at, length) == 0;
    return same ? added : listed;
}

// Lays out choice c's text on its row, cut to the row; a bad text or a cut one
// is told to the content author once for its place.
void lay_out_choice_text(int c, int x, int y, u32 colour) {
    const u32 list_at = g_game_state.pc - 4;
    char owner[96];
    std::snprintf(owner, sizeof owner, "script %u, choice %d of the list at %u", unsigned{g_game_state.script_no},
                  c + 1, list_at);
    const TextPlace listed{TEXT_LISTED_CHOICE, g_game_state.script_no, list_at,
                           static_cast<u32>(c) << 16 | g_game_state.choice_id[c]};
    const TextPlace place = choice_text_place(c, listed);
    const char* text = g_game_state.choice_text[c];
    const int length = text_length(c);
    const int text_first = g_game_state.glyph_count;
    txt_name_next_text(place, "%s", owner);
    txt_layout_message(text, length, x, y, kRowTextWidth, colour, 0);
    const int laid = g_game_state.glyph_count - text_first;
    const int shown = keep_to_row(text_first, y);
    if (shown < laid && txt_first_report(place, text, length, 'r'))
        plat_printf("%s: the text is longer than its row: %d of its %d characters are shown\n", owner, shown, laid);
    // A load may bring this list back from the slots' copies: told here, it is told there.
    txt_link_text_places(place, listed);
}

void lay_out_row(ChoiceList& list, int row) {
    ChoiceRowGlyphs& glyphs = g_choice_rows[row];
    int c = list.first_shown + row;
    if (c >= list.count) {
        glyphs = ChoiceRowGlyphs{};
        return;
    }
    u32 colour = choice_taken(c) && g_system_record.mark_chosen == 1 ? kTextReadColour : kTextWhite;
    glyphs = ChoiceRowGlyphs{1, c, g_game_state.glyph_count, 0};
    int y = kRowTop + kRowPitch * row, number = c + 1, x = kNumberX;
    if (number >= 10) {
        put_glyph(static_cast<u16>(kFullWidthZero + number / 10), x, y, colour);
        x += kCell;
    }
    put_glyph(static_cast<u16>(kFullWidthZero + number % 10), x, y, colour);
    put_glyph(kFullWidthStop, x + kCell, y, colour);
    list.prefix[row] = number >= 10 ? 3 : 2;
    lay_out_choice_text(c, x + 2 * kCell, y, colour);
    glyphs.end_glyph = g_game_state.glyph_count;
}

void lay_out_rows(ChoiceList& list) {
    for (int row = 0; row < kChoiceVisibleRows; ++row) lay_out_row(list, row);
}

// The highlight and hover width of a row; a text cut to its row is covered as far
// as it shows.
int row_width(const ChoiceList& list, int row) {
    const ChoiceRowGlyphs& glyphs = g_choice_rows[row];
    int cells = text_length(glyphs.choice_index) / 2 + list.prefix[row];
    return std::min(cells, glyphs.end_glyph - glyphs.first_glyph) * kCell;
}

bool key_newly_down(u8 key) { return g_key_state[key] != 0 && g_key_state_prev[key] == 0; }
bool pressed(u32 bits) { return (g_input_pressed & bits) != 0; }

void set_up(ChoiceList& list) {
    gfx_clear_sprite(kSpritePlateGrid);
    gfx_clear_sprite(kSpritePlateFixed);
    g_game_state.choice_menu_open = 1;
    txt_hide_glyphs(0, g_game_state.glyph_count);
    g_game_state.glyph_count = 0;
    gfx_hide_parts(0, g_game_state.parts_count);
    g_game_state.parts_count = 0;
    gfx_clear_sprite(kSpriteNameFill);
    vm_build_message_window();
    // A loaded record may hold any count: only the twelve slots exist.
    list.count = g_game_state.choice_count < kChoiceSlots ? g_game_state.choice_count : kChoiceSlots;
    lay_out_rows(list);
}

// A left press on a button; true when a quick load has replaced the game.
bool press_button(int button) {
    switch (button) {
        case BUTTON_SKIP:
            g_skip_mode = g_skip_mode != 0 ? 0 : 1;
            g_auto_mode = 0;
            break;
        case BUTTON_AUTO:
            g_auto_mode = g_auto_mode != 0 ? 0 : 1;
            g_skip_mode = 0;
            break;
        case BUTTON_QUICK_SAVE:
            if (g_extra_scenario != 0) break;
            vm_quick_save();
            g_input_pressed = 0;
            break;
        case BUTTON_QUICK_LOAD:
            if (g_extra_scenario == 0) {
                gfx_clear_sprite(kSpriteButtonHighlight);
                vm_quick_load();  // nothing while the quick slot is empty
                if (g_restore_flag != 0) return true;
            }
            g_input_pressed = 0;
            break;
        default:  // BUTTON_MENU
            gfx_clear_sprite(kSpriteButtonHighlight);
            vm_system_menu();
            g_input_pressed = 0;
            break;
    }
    return false;
}

void move_selection_up(ChoiceList& list) {
    if (list.selected > 0) {
        --list.selected;
    } else if (list.selected < 0) {
        list.selected = 0;
    } else {
        list.redraw = true;
        if (list.first_shown > 0) --list.first_shown;
    }
}

void move_selection_down(ChoiceList& list) {
    int last_row = list.count <= kChoiceVisibleRows ? list.count - 1 : kChoiceVisibleRows - 1;
    if (list.selected < last_row) {
        ++list.selected;
    } else {
        list.redraw = true;
        if (list.first_shown < list.count - kChoiceVisibleRows) ++list.first_shown;
    }
}

void held_keys(ChoiceList& list, bool wheel) {
    if (list.repeat != 0 || wheel) return;
    if ((g_input_held & INP_UP) != 0) move_selection_up(list);
    else if ((g_input_held & INP_DOWN) != 0) move_selection_down(list);
    else return;
    list.visible = true;
    list.repeat = kRepeatFrames;
}

void visibility_keys(ChoiceList& list) {
    if (pressed(INP_SHIFT)) list.visible = !list.visible;
    else if (pressed(INP_CTRL)) list.visible = true;
    else if (key_newly_down(DIK_SPACE)) list.visible = !list.visible;
}

void mode_keys() {
    if (pressed(INP_HOME)) {
        if (g_extra_scenario == 0) vm_quick_save();
    } else if (key_newly_down(DIK_F5) || key_newly_down(DIK_MULTIPLY)) {
        g_auto_mode = g_auto_mode != 0 ? 0 : 1;
        g_skip_mode = 0;
    } else if (key_newly_down(DIK_F6) || key_newly_down(DIK_SUBTRACT)) {
        g_skip_mode = g_skip_mode != 0 ? 0 : 1;
        g_auto_mode = 0;
    } else if (pressed(INP_BACKSPACE)) {
        // Backspace does nothing over a list.
    } else if (pressed(INP_ESCAPE)) {
        vm_system_menu();
    }
    if (g_wheel_up != 0 || pressed(INP_PAGE_UP)) {
        gfx_clear_sprite(kSpriteModeMark);
        g_auto_mode = 0;
        g_skip_mode = 0;
        ui_run_line_backlog();
    }
}

void redraw_if_scrolled(ChoiceList& list) {
    if (list.redraw && list.count >= 5) {
        txt_hide_glyphs(0, kScrolledListGlyphs);
        g_game_state.glyph_count = 0;
        lay_out_rows(list);
    }
    list.redraw = false;
}

void draw_highlight(const ChoiceList& list) {
    gfx_clear_sprite(kSpriteHighlight);
    if (list.selected < 0 || g_choice_rows[list.selected].shown == 0) return;
    gfx_set_sprite(kSpriteHighlight, kNumberX, kRowTop + kRowPitch * list.selected, row_width(list, list.selected),
                   kRowPitch, 0, 0, 0);
    gfx_make_fill_sprite(kSpriteHighlight);
    gfx_set_sprite_argb(kSpriteHighlight, 128, 255, 128, 128);
}

// The arrows blink every 20 frames while the list can scroll their way.
void draw_arrows(const ChoiceList& list) {
    gfx_clear_sprite(kSpriteArrowUp);
    gfx_clear_sprite(kSpriteArrowDown);
    if (g_frame_count % 40 < 20) return;
    if (list.first_shown > 0) gfx_set_sprite(kSpriteArrowUp, 50, 326, 64, 16, kSystemSheetSlot, 322, 74);
    if (list.first_shown + kChoiceVisibleRows < list.count)
        gfx_set_sprite(kSpriteArrowDown, 50, 452, 64, 16, kSystemSheetSlot, 322, 90);
}

void draw_mode_marks() {
    vm_clear_mode_marks();
    if (g_skip_mode != 0) vm_draw_skip_marks();
    else if (g_auto_mode != 0) vm_draw_auto_marks();
}

void hover(ChoiceList& list) {
    list.selected = -1;
    for (int row = 0; row < kChoiceVisibleRows; ++row) {
        if (g_choice_rows[row].shown == 0) continue;
        if (inp_hit_test_rect(kNumberX, kRowTop + kRowPitch * row, row_width(list, row), kRowPitch) != 0) {
            list.selected = row;
            return;
        }
    }
}

void click_arrows(ChoiceList& list) {
    if (!pressed(INP_ENTER)) return;
    if (inp_hit_test_rect(72, 327, 20, 14) != 0) {
        list.redraw = true;
        if (list.first_shown > 0) --list.first_shown;
    } else if (inp_hit_test_rect(72, 453, 20, 14) != 0) {
        list.redraw = true;
        if (list.first_shown + kChoiceVisibleRows < list.count) ++list.first_shown;
    }
}

enum class ListEnd { picked, left, quick_loaded };

// Runs the list until a pick (into *pick), a load or a return to the title.
ListEnd wait_for_pick(ChoiceList& list, int* pick) {
    for (;;) {
        vm_wait_frames(1);
        const bool wheel = inp_get_mouse_state()->scroll != 0;
        if (wheel) list.repeat = 0;
        if (g_restore_flag != 0 || g_return_to_title != 0) return ListEnd::left;
        int button = vm_button_under_pointer();
        if (button >= 0 && list.visible) {
            vm_highlight_button(button);
            if (inp_get_mouse_state()->pressed == INP_MOUSE_LEFT && press_button(button)) return ListEnd::quick_loaded;
        } else {
            gfx_clear_sprite(kSpriteButtonHighlight);
        }
        // A click picks the row it lands on, also when the pointer arrived in
        // this frame, and that row shows lit until the list goes; Enter picks
        // the row selected in the frame before.
        if (inp_left_pressed()) {
            hover(list);
            draw_highlight(list);
        }
        if (pressed(INP_ENTER)) {
            if (list.selected >= 0 && list.visible) {
                *pick = list.first_shown + list.selected;
                vm_wait_frames(1);
                const MouseState* mouse = inp_get_mouse_state();
                // Picked from the keyboard or the controller: the pointer leaves the list.
                if (mouse->pressed == 0 && mouse->released == 0 && mouse->held == 0) inp_set_cursor_pos(600, 432);
                return ListEnd::picked;
            }
            list.visible = true;
        } else {
            held_keys(list, wheel);
        }
        if (list.repeat > 0) --list.repeat;
        visibility_keys(list);
        if (list.visible) mode_keys();
        redraw_if_scrolled(list);
        draw_highlight(list);
        draw_arrows(list);
        draw_mode_marks();
        const int on = list.visible ? 1 : 0;
        vm_set_page_active(on);
        vm_set_sprites_active(kListSprites, static_cast<int>(std::size(kListSprites)), on);
        gfx_set_sprite_active(kSpriteNameFill, 0);
        if ((g_input_held & (INP_UP | INP_DOWN)) != 0 && list.selected >= 0)
            inp_set_cursor_pos(80, 352 + kRowPitch * list.selected);
        hover(list);
        click_arrows(list);
    }
}

void take_pick(int pick) {
    vm_rollback_push();  // the snapshot still holds the open list as its restore point
    // The whole list leaves the window; the next page starts from glyph 0.
    txt_hide_glyphs(0, g_game_state.glyph_count);
    g_game_state.glyph_count = 0;
    g_game_state.choice_menu_open = 0;
    g_game_state.choice_count = 0;
    g_game_state.pc = g_game_state.choice_target[pick];
    app_set_seen_bit(g_system_record.choice_seen, kChoiceSeenBits, g_game_state.choice_id[pick]);
    // The chosen text is not recorded in the history.
}

// Keeps choice k's text in its slot; a text longer than the slot holds is cut
// there, and the content author is told how much of it the list keeps.
void store_choice_text(int k, u32 command_at, const char* bytes, int length) {
    const int kept = vm_store_text(g_game_state.choice_text[k], kChoiceTextBytes, bytes, length);
    if (kept < length)
        plat_printf("script %u, choice %d at %u: the text is %d bytes long, a choice keeps its first %d\n",
                    unsigned{g_game_state.script_no}, k + 1, command_at, length, kept);
}

}  // namespace

void cmd_choice_add() {
    const int k = g_game_state.choice_count;
    const u32 command_at = g_game_state.pc - 4;
    u32 target = vm_fetch_operand();
    u32 text = vm_fetch_text_operand("choice_add");
    const char* bytes = reinterpret_cast<const char*>(g_script_code + g_game_state.pc);
    if (k < kChoiceSlots) {
        store_choice_text(k, command_at, bytes, static_cast<int>(text >> 16));
        g_choice_text_places[k] = TextPlace{TEXT_CHOICE, g_game_state.script_no, g_game_state.pc, g_game_state.choice_id[k]};
    }
    vm_pass_text_operand(text);
    if (vm_label_follows()) target = vm_fetch_operand();
    if (vm_operand_kind(target) != TOKEN_LABEL)
        vm_fatal_errorf("script %u: choice at %u has no label to jump to\n", g_game_state.script_no, g_game_state.pc);
    if (k >= kChoiceSlots) {
        plat_printf("script %u: choice at %u refused: a list holds %d choices\n", g_game_state.script_no,
                    g_game_state.pc, kChoiceSlots);
        return;
    }
    g_game_state.choice_target[k] = vm_operand_label(target);
    g_game_state.choice_count = static_cast<u8>(k + 1);
}

void cmd_choice() {
    // A list with no choices could never be answered: waiting on it would hold
    // the game for good. The script's fault is said in a line and the game goes on.
    if (g_game_state.choice_count == 0) {
        g_restore_flag = 0;  // a restore onto an empty list ends here, not at every pass
        plat_printf("script %u: choice at %u has no choices\n", g_game_state.script_no, g_game_state.pc - 4);
        return;
    }
    ChoiceList list;
    set_up(list);
    g_restore_flag = 0;  // a list reached again after a load lays itself out
    int pick = 0;
    ListEnd end = wait_for_pick(list, &pick);
    if (end == ListEnd::quick_loaded) return;
    for (int sprite : kClearedAfterList) gfx_clear_sprite(sprite);
    if (end == ListEnd::left) return;
    take_pick(pick);
}

void cmd_reset_choice_state() { reset_to_first_start(g_choice_text_places); }
