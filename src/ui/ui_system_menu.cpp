// The system menu panel: the command column, the option groups over the
// SystemRecord fields, pointer and keyboard focus, and display mode requests.
#include "ui/ui_system_menu.h"

#include <algorithm>

#include "app/app_display_mode.h"
#include "app/app_frame.h"
#include "app/app_system_file.h"
#include "audio/snd_channels.h"
#include "gfx/gfx_sprites.h"
#include "input/inp_keys.h"
#include "input/inp_mouse.h"

s8 g_sysmenu_focus_column = 0;
s8 g_sysmenu_focus_row = 0;

namespace {

// Picture slot that every panel sprite is cut from, both here and in ui_run_system_menu.
constexpr int kSheetSlot = 12;
constexpr int kInputDelay = 10;
constexpr int kMaxButtons = 5;
// Buttons per option group; groups 5 to 7 have five buttons, one per volume step.
constexpr int kButtonCount[kSysMenuGroups] = {2, 3, 3, 2, 2, 5, 5, 5, 2, 2};
constexpr u32 kArrowKeys = INP_UP | INP_DOWN | INP_LEFT | INP_RIGHT;

struct Rect {
    int x, y, w, h;
};

// Click area of button k of group g (bounds inclusive).
Rect option_area(int g, int k) {
    switch (g) {
        case 0: return k == 0 ? Rect{260, 88, 52, 16} : Rect{390, 88, 82, 16};
        case 1: case 2: return {408 + 48 * k, 160 + 24 * (g - 1), 32, 16};
        case 3: return k == 0 ? Rect{410, 208, 52, 16} : Rect{488, 208, 62, 16};
        case 4: return k == 0 ? Rect{410, 232, 52, 16} : Rect{488, 232, 32, 16};
        case 5: case 6: case 7: return {408 + 32 * k, 304 + 24 * (g - 5), 16, 16};
        default: return {408 + 48 * k, 376 + 24 * (g - 8), 32, 16};
    }
}

// Where the pointer goes for a keyboard focus, inside the focused button.
void pointer_for_focus(int column, int row, int* x, int* y) {
    // k is the button index in the focused group; the points fall inside option_area's rectangles,
    // e.g. group 0 button 1 gets (468, 96), inside 390..472.
    int k = column - 1;
    if (column == 0) *x = 174, *y = 116 + 40 * row;
    else if (row == 0) *x = 308 + 160 * k, *y = 96;
    else if (row <= 2) *x = 430 + 48 * k, *y = 168 + 24 * (row - 1);
    else if (row <= 4) *x = 462 + 48 * k, *y = 216 + 24 * (row - 3);
    else if (row <= 7) *x = 418 + 32 * k, *y = 312 + 24 * (row - 5);
    else *x = 430 + 48 * k, *y = 384 + 24 * (row - 8);
}

// Keeps a stored value that is out of range from indexing past a group's buttons, e.g. a step of 7
// in a five-button group becomes 4.
int clamp_index(int value, int count) { return std::clamp(value, 0, count - 1); }

// The selected button of every group, from the options.
void read_options(int selected[kSysMenuGroups]) {
    const SystemRecord& r = g_system_record;
    selected[0] = g_settings_display_mode.load();
    // Groups 1-4, 8 and 9 run opposite to their fields: text_delay 2 is button 0 and text_delay 0
    // is button 2.
    selected[1] = 2 - r.text_delay;
    selected[2] = 2 - r.auto_wait;
    selected[3] = 1 - r.mark_read;
    selected[4] = 1 - r.stop_at_unread;
    selected[5] = r.bgm_step;
    selected[6] = r.se_step;
    selected[7] = r.voice_step;
    selected[8] = 1 - r.se_on;
    selected[9] = 1 - r.voice_on;
    for (int g = 0; g < kSysMenuGroups; ++g) selected[g] = clamp_index(selected[g], kButtonCount[g]);
}

void write_options(const int selected[kSysMenuGroups]) {
    // Group 0 is not written here; apply_display_mode handles the display mode.
    SystemRecord& r = g_system_record;
    r.text_delay = static_cast<u16>(2 - selected[1]);
    r.auto_wait = static_cast<u8>(2 - selected[2]);
    r.mark_read = static_cast<u8>(1 - selected[3]);
    r.stop_at_unread = static_cast<u8>(1 - selected[4]);
    r.bgm_step = static_cast<u8>(selected[5]);
    r.se_step = static_cast<u8>(selected[6]);
    r.voice_step = static_cast<u8>(selected[7]);
    // Each volume follows from its step, e.g. bgm_step 3 stores g_volume_steps[3].
    r.bgm_volume = g_volume_steps[r.bgm_step];
    r.se_volume = g_volume_steps[r.se_step];
    r.voice_volume = g_volume_steps[r.voice_step];
    r.se_on = static_cast<u8>(1 - selected[8]);
    r.voice_on = static_cast<u8>(1 - selected[9]);
}

// Rebuilt each frame by ui_system_menu_frame, so a lit state lasts one frame unless hover or the
// keys set it again.
struct PanelState {
    int selected[kSysMenuGroups];
    int command_state[kSysMenuCommands];        // 0 plain, 1 lit
    int option_state[kSysMenuGroups][kMaxButtons];  // 0 plain, 1 lit, 2 selected
};

// A button that loses the light goes back to 2 if it is its group's choice, else to 0.
int plain_state(const PanelState& p, int g, int k) { return p.selected[g] == k ? 2 : 0; }

// Needs the focus in range (see clamp_focus): the row indexes command_state in column 0, else the
// group.
void set_focus_state(PanelState& p, int lit) {
    int column = g_sysmenu_focus_column, row = g_sysmenu_focus_row;
    if (column == 0) p.command_state[row] = lit;
    else p.option_state[row][column - 1] = lit != 0 ? 1 : plain_state(p, row, column - 1);
}

void activate_focus(PanelState& p, s8* command) {
    // Commands come out numbered 1 to 8, so 0 can mean that none was chosen.
    if (g_sysmenu_focus_column == 0) *command = static_cast<s8>(g_sysmenu_focus_row + 1);
    else p.selected[g_sysmenu_focus_row] = g_sysmenu_focus_column - 1;
}

// Keeps the kept focus inside the panel whatever changed it.
void clamp_focus() {
    // The column is clamped first because the row's range depends on it, then cut to the row's
    // button count, e.g. column 5 on group 0 becomes 2.
    int column = std::clamp<int>(g_sysmenu_focus_column, 0, kMaxButtons);
    int row = std::clamp<int>(g_sysmenu_focus_row, 0, column == 0 ? kSysMenuCommands - 1 : kSysMenuGroups - 1);
    if (column > kButtonCount[row] && column != 0) column = kButtonCount[row];
    g_sysmenu_focus_column = static_cast<s8>(column);
    g_sysmenu_focus_row = static_cast<s8>(row);
}

// The pointer against every button; the first hit takes the focus. True when one was hit.
bool hover(PanelState& p, s8* command) {
    const bool clicked = inp_get_mouse_state()->pressed == INP_MOUSE_LEFT;
    // The eight command buttons, stacked 40 pixels apart from y 96 as draw_panel places them, are
    // tested before the option groups.
    int hit = inp_hit_test_grid(8, 96, 184, 40, 0, 40, 1, kSysMenuCommands);
    if (hit >= 0) {
        g_sysmenu_focus_column = 0;
        g_sysmenu_focus_row = static_cast<s8>(hit);
        p.command_state[hit] = 1;
        if (clicked) *command = static_cast<s8>(hit + 1);
        return true;
    }
    // Groups are tried in order and the first hit returns, so at most one button is lit by the
    // pointer each frame.
    for (int g = 0; g < kSysMenuGroups; ++g)
        for (int k = 0; k < kButtonCount[g]; ++k) {
            Rect a = option_area(g, k);
            if (inp_hit_test_rect(a.x, a.y, a.w, a.h) == 0) continue;
            g_sysmenu_focus_column = static_cast<s8>(k + 1);
            g_sysmenu_focus_row = static_cast<s8>(g);
            p.option_state[g][k] = 1;
            if (clicked) p.selected[g] = k;
            return true;
        }
    return false;
}

void move_vertically(PanelState& p, int step) {
    set_focus_state(p, 0);
    int rows = g_sysmenu_focus_column == 0 ? kSysMenuCommands : kSysMenuGroups;
    // Wraps around: step -1 from row 0 of the eight commands gives (0 - 1 + 8) % 8 = 7.
    int row = (g_sysmenu_focus_row + step + rows) % rows;
    g_sysmenu_focus_row = static_cast<s8>(row);
    // The column shrinks to fit the new group, e.g. column 5 in group 5 moving to group 4 (two
    // buttons) becomes 2.
    if (g_sysmenu_focus_column > kButtonCount[row] && g_sysmenu_focus_column != 0)
        g_sysmenu_focus_column = static_cast<s8>(kButtonCount[row]);
    set_focus_state(p, 1);
}

void move_right(PanelState& p) {
    set_focus_state(p, 0);
    // From the command column the focus goes to button 0 of the group with the same index; rows
    // 0-7 are all valid groups.
    if (g_sysmenu_focus_column == 0) g_sysmenu_focus_column = 1;
    else g_sysmenu_focus_column = static_cast<s8>(std::min(g_sysmenu_focus_column + 1, kButtonCount[g_sysmenu_focus_row]));
    set_focus_state(p, 1);
}

void move_left(PanelState& p) {
    set_focus_state(p, 0);
    // Leaving button 0 returns to the commands, and groups 8 and 9 have no command row of their
    // own, so they fall to row 7.
    if (g_sysmenu_focus_column == 1) {
        g_sysmenu_focus_column = 0;
        g_sysmenu_focus_row = static_cast<s8>(std::min<int>(g_sysmenu_focus_row, kSysMenuCommands - 1));
    } else {
        --g_sysmenu_focus_column;
    }
    set_focus_state(p, 1);
}

// Keys after the hover: the first that applies; returns the delay.
int handle_keys(PanelState& p, bool pointer_on_button, s8* command) {
    // Enter acts only while hover found the pointer on a button this frame, and then on the focus
    // that hover set.
    if ((g_input_pressed & INP_ENTER) != 0) {
        if (pointer_on_button) activate_focus(p, command);
        return kInputDelay;
    }
    // Arrows are read from the held word, so holding one repeats at the pace set by the returned
    // delay; Up wins over Down, Right and Left.
    if ((g_input_held & INP_UP) != 0) {
        move_vertically(p, -1);
    } else if ((g_input_held & INP_DOWN) != 0) {
        move_vertically(p, 1);
    } else if ((g_input_held & INP_RIGHT) != 0) {
        move_right(p);
    } else if ((g_input_held & INP_LEFT) != 0 && g_sysmenu_focus_column != 0) {
        move_left(p);
    } else {
        return 0;
    }
    return kInputDelay;
}

// The source x moves by the button's state times its width to pick its plain, lit or selected
// image, e.g. a lit command reads from sx 184.
void draw_panel(const PanelState& p) {
    auto put = [](int sprite, int x, int y, int w, int h, int sx, int sy) {
        gfx_set_sprite(sprite, x, y, w, h, kSheetSlot, sx, sy);
    };
    for (int i = 0; i < kSysMenuCommands; ++i) put(385 + i, 8, 96 + 40 * i, 184, 40, 184 * p.command_state[i], 40 * i);
    // Sprites 393-395 and 427-435 are fixed pieces drawn without any state.
    put(393, 216, 48, 144, 24, 0, 320);
    put(394, 200, 120, 168, 24, 144, 320);
    put(395, 218, 264, 120, 24, 312, 320);
    put(427, 248, 160, 96, 16, 0, 376);
    put(428, 248, 184, 96, 16, 0, 392);
    put(429, 250, 208, 96, 16, 0, 408);
    put(430, 243, 232, 112, 16, 0, 424);
    put(431, 248, 304, 80, 16, 0, 440);
    put(432, 250, 328, 64, 16, 0, 456);
    put(433, 240, 352, 112, 16, 64, 456);
    put(434, 255, 376, 32, 16, 176, 456);
    put(435, 244, 400, 80, 16, 208, 456);
    const auto& s = p.option_state;
    put(396, 248, 88, 80, 16, 80 * s[0][0], 344);
    put(397, 376, 88, 112, 16, 112 * s[0][1], 360);
    for (int k = 0; k < 3; ++k) {
        put(398 + k, 408 + 48 * k, 160, 32, 16, 96 + 32 * s[1][k], 376 + 16 * k);
        put(401 + k, 408 + 48 * k, 184, 32, 16, 96 + 32 * s[2][k], 376 + 16 * k);
    }
    put(404, 405, 208, 64, 16, 192 + 64 * s[3][0], 376);
    put(405, 478, 208, 80, 16, 192 + 80 * s[3][1], 392);
    put(406, 408, 232, 64, 16, 192 + 64 * s[4][0], 408);
    put(407, 488, 232, 32, 16, 112 + 32 * s[4][1], 424);
    for (int g = 5; g <= 7; ++g)
        for (int k = 0; k < 5; ++k)
            put(408 + 5 * (g - 5) + k, 408 + 32 * k, 304 + 24 * (g - 5), 16, 16, 80 + 48 * k + 16 * s[g][k], 440);
    for (int g = 8; g <= 9; ++g) {
        put(423 + 2 * (g - 8), 408, 376 + 24 * (g - 8), 32, 16, 208 + 32 * s[g][0], 424);
        put(424 + 2 * (g - 8), 456, 376 + 24 * (g - 8), 32, 16, 304 + 32 * s[g][1], 424);
    }
}

// Requests the display mode that group 0 now names; returns the delay. The
// switch itself stores the mode it brought about, so a switch that failed
// leaves the option showing the mode still in force (and a second press asks again).
int apply_display_mode(int wanted) {
    // Returns 0 when group 0 already matches, so a request goes out only when the choice changes.
    if (wanted == g_settings_display_mode.load()) return 0;
    if (wanted == 1) app_request_fullscreen_and_wait();
    else app_request_windowed_and_wait();
    return kInputDelay;
}

}  // namespace

int ui_system_menu_frame(s8* command) {
    PanelState p{};
    read_options(p.selected);
    // The current choices start as selected (2); hover and the keys may then light one button.
    for (int g = 0; g < kSysMenuGroups; ++g) p.option_state[g][p.selected[g]] = 2;
    // The focus outlives openings and may have been set in another panel state, so it is brought
    // in range before anything indexes with it.
    clamp_focus();

    const bool pointer_on_button = hover(p, command);
    int delay = handle_keys(p, pointer_on_button, command);
    // The pointer follows the keyboard focus so that the next frame's hover finds the same button.
    if ((g_input_held & kArrowKeys) != 0) {
        int x = 0, y = 0;
        pointer_for_focus(g_sysmenu_focus_column, g_sysmenu_focus_row, &x, &y);
        inp_set_cursor_pos(x, y);
    }
    draw_panel(p);
    // The display mode goes first; write_options then stores every other group.
    if (apply_display_mode(p.selected[0]) != 0) delay = kInputDelay;
    write_options(p.selected);
    return delay;
}

void ui_run_system_menu(u8, s8* command) {
    // Fixed panel pieces, drawn once per opening and not redrawn each step.
    gfx_set_sprite(436, 5, 0, 8, 480, kSheetSlot, 552, 0);
    gfx_set_sprite(437, 185, 0, 8, 480, kSheetSlot, 552, 0);
    gfx_set_sprite(441, 8, 0, 184, 96, kSheetSlot, 368, 0);
    // When the panel is already on screen, the pointer keeps its place and there is no fade-in.
    const bool shown_again = *command == kSysMenuShownAgain;
    if (!shown_again) inp_set_cursor_pos(174, 116);
    // The delay counts down in the frame that set it too: a step returning 10
    // pauses the input for the next 9 frames, so a held arrow steps every 10.
    int delay = 0;
    for (bool first = true;; first = false) {
        app_frame_step();
        // Cleared after the first frame step so the key that opened the menu does not act in it.
        if (first) g_input_pressed = g_input_released = g_input_held = 0;  // the input that opened the menu
        if (delay == 0) {
            // A right click counts as Escape, which is checked only when the delay has run out.
            if (inp_get_mouse_state()->pressed == INP_MOUSE_RIGHT) g_input_pressed |= INP_ESCAPE;
            if ((g_input_pressed & INP_ESCAPE) != 0) {
                *command = kSysMenuBackToGame;
                return;
            }
            delay = ui_system_menu_frame(command);
            // Applied every step, so a change of the music volume is heard while the menu is open.
            snd_set_bgm_level(g_system_record.bgm_volume);
            if (first) {
                if (!shown_again) gfx_fade_in_from_black(30);
                *command = 0;  // a choice in the first frame does not count
            }
            if (*command != 0) return;
        }
        // Also counts down in the frame that set the delay.
        if (delay > 0) --delay;
    }
}
