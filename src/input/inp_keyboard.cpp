// Keyboard and game controller: the per-frame polls that rebuild the input
// words, and the devices behind them.
#include <cstring>

#include "app/app_main.h"
#include "input/inp_keys.h"
#include "plat_input.h"

// Rewritten every frame by the polls.
u32 g_input_pressed = 0;
u32 g_input_released = 0;
u32 g_input_held = 0;
// Zeroed when the devices are created (start of a run).
u8 g_key_state[256] = {};
u8 g_key_state_prev[256] = {};
InpJoyState g_joy_state;
InpJoyState g_joy_state_prev;
s32 g_controller_ready = 0;

namespace {

// Each entry is one input bit with up to three keys, and the bit counts as held when any of its
// keys is.
struct KeyBit {
    u32 bit;
    u8 keys[3];  // 0 ends the list
};

constexpr KeyBit kKeyBits[] = {
    {INP_UP, {DIK_UP, DIK_NUMPAD8, 0}},
    {INP_DOWN, {DIK_DOWN, DIK_NUMPAD2, 0}},
    {INP_LEFT, {DIK_LEFT, DIK_NUMPAD4, 0}},
    {INP_RIGHT, {DIK_RIGHT, DIK_NUMPAD6, 0}},
    {INP_DELETE, {DIK_DELETE, 0, 0}},
    {INP_INSERT, {DIK_INSERT, 0, 0}},
    {INP_PAGE_DOWN, {DIK_NEXT, 0, 0}},
    {INP_PAGE_UP, {DIK_PRIOR, 0, 0}},
    {INP_HOME, {DIK_HOME, 0, 0}},
    {INP_ESCAPE, {DIK_ESCAPE, 0, 0}},
    {INP_SHIFT, {DIK_LSHIFT, DIK_RSHIFT, DIK_DECIMAL}},
    {INP_CTRL, {DIK_LCONTROL, DIK_RCONTROL, 0}},
    {INP_BACKSPACE, {DIK_BACK, 0, 0}},
    {INP_ENTER, {DIK_RETURN, DIK_NUMPADENTER, 0}},
};

// Controller buttons 0 to 9 in order.
constexpr u32 kButtonBits[10] = {INP_ENTER,  INP_CTRL,      INP_SHIFT,   INP_BACKSPACE, INP_DELETE,
                                 INP_INSERT, INP_PAGE_DOWN, INP_PAGE_UP, INP_ESCAPE,    INP_HOME};

void set_bit(u32& word, u32 bit, bool on) { word = on ? (word | bit) : (word & ~bit); }

// The controller only adds bits.
void add_bits(u32 bit, bool now, bool before) {
    // This only ORs bits in, so the controller must be polled after the keyboard. The keyboard's
    // set_bit clears every bit it does not find held, which would drop the controller's bits.
    if (now) g_input_held |= bit;
    if (now && !before) g_input_pressed |= bit;
    if (!now && before) g_input_released |= bit;
}

// While the app is inactive the words read zero, but the key and button states keep updating. So a
// key already held when the app becomes active again is not reported as pressed.
void clear_words_if_inactive() {
    if (g_app_active != 0) return;
    g_input_pressed = 0;
    g_input_released = 0;
    g_input_held = 0;
}

// A button counts as down when the high bit of its byte is set.
bool button_down(const InpJoyState& s, int i) { return (s.buttons[i] & 0x80) != 0; }

}  // namespace

// Returns 0 on success and 1 when the keyboard cannot be opened.
int inp_create_keyboard() {
    std::memset(g_key_state, 0, sizeof g_key_state);
    std::memset(g_key_state_prev, 0, sizeof g_key_state_prev);
    return plat_keyboard_open() ? 0 : 1;
}

// Returns 1 when no controller opens, and 6 when it has too few axes or buttons, in which case it
// is closed. g_controller_ready is set only on success.
int inp_create_controller() {
    g_joy_state = InpJoyState{};
    g_joy_state_prev = InpJoyState{};
    g_controller_ready = 0;
    int axes = 0, buttons = 0;
    if (!plat_controller_open(&axes, &buttons)) return 1;
    if (axes < INP_MIN_AXES || buttons < INP_MIN_BUTTONS) {
        plat_controller_close();
        return 6;
    }
    g_controller_ready = 1;
    return 0;
}

// Only the keyboard is required, and its failure returns 2. A missing controller still returns 0,
// and polling then skips it.
int inp_init_directinput() {
    if (inp_create_keyboard() != 0) return 2;
    inp_create_controller();  // optional
    return 0;
}

void inp_release_directinput() {
    if (g_controller_ready != 0) plat_controller_close();
    g_controller_ready = 0;
}

int inp_poll_keyboard() {
    // prev is copied before the read, so after a failed read the zeroed state becomes the next
    // frame's prev. Keys still held on that next frame then show as new presses.
    std::memcpy(g_key_state_prev, g_key_state, sizeof g_key_state);
    if (!plat_keyboard_read(g_key_state)) {
        // Unreadable (unfocused): the words stay as they were for this frame.
        std::memset(g_key_state, 0, sizeof g_key_state);
        return 0;
    }
    // The keys of each row are ORed together. If Up is held while Numpad8 is let go in the same
    // frame, INP_UP gets both held and released.
    for (const KeyBit& row : kKeyBits) {
        bool held = false, pressed = false, released = false;
        for (u8 key : row.keys) {
            if (key == 0) break;
            bool now = g_key_state[key] != 0, before = g_key_state_prev[key] != 0;
            held = held || now;
            pressed = pressed || (now && !before);
            released = released || (!now && before);
        }
        set_bit(g_input_held, row.bit, held);
        set_bit(g_input_pressed, row.bit, pressed);
        set_bit(g_input_released, row.bit, released);
    }
    clear_words_if_inactive();
    return 1;
}

int inp_poll_controller() {
    if (g_controller_ready == 0) return 0;
    g_joy_state_prev = g_joy_state;
    PlatController raw;
    // The zeroed state becomes the next prev, so buttons still down after a failed read show as
    // new presses.
    if (!plat_controller_read(&raw)) {
        g_joy_state = InpJoyState{};
        return 0;
    }
    g_joy_state.x = raw.x;
    g_joy_state.y = raw.y;
    std::memcpy(g_joy_state.buttons, raw.buttons, sizeof g_joy_state.buttons);

    const InpJoyState& now = g_joy_state;
    const InpJoyState& before = g_joy_state_prev;
    // An axis past the threshold acts as a direction key, and negative y means up.
    add_bits(INP_LEFT, now.x < -INP_AXIS_THRESHOLD, before.x < -INP_AXIS_THRESHOLD);
    add_bits(INP_RIGHT, now.x > INP_AXIS_THRESHOLD, before.x > INP_AXIS_THRESHOLD);
    add_bits(INP_UP, now.y < -INP_AXIS_THRESHOLD, before.y < -INP_AXIS_THRESHOLD);
    add_bits(INP_DOWN, now.y > INP_AXIS_THRESHOLD, before.y > INP_AXIS_THRESHOLD);
    // Button i gives kButtonBits[i]; for example, button 0 is INP_ENTER. Buttons from 10 up are
    // ignored.
    for (int i = 0; i < 10; ++i) add_bits(kButtonBits[i], button_down(now, i), button_down(before, i));
    clear_words_if_inactive();
    return 1;
}
