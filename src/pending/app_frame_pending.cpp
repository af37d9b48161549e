// Stand-in for the frame step and input: polls the keyboard into the input
// words, counts the frame and paces to 17 ms.
#include <cstring>

#include "app/app_frame.h"
#include "app/app_main.h"
#include "app/inp_keys.h"
#include "plat_input.h"
#include "script/vm_interp.h"

// Null until app_run creates it; the frame step locks only when it exists.
PlatLock* g_display_lock = nullptr;
u32 g_input_pressed = 0;
u32 g_input_released = 0;
u32 g_input_held = 0;

namespace {
u32 g_last_frame_end = 0;
// The last successful keyboard read, kept to find Enter's edges.
u8 g_keys_prev[256];

// Reads both Enter keys and assigns all three input words, so every other bit is cleared each
// frame; a failed read leaves last frame's words. Enter down now but not in the previous read
// gives held and pressed.
void poll_enter_key() {
    u8 keys[256] = {};
    if (!plat_keyboard_read(keys)) return;
    bool down = keys[0x1C] != 0 || keys[0x9C] != 0;
    bool was = g_keys_prev[0x1C] != 0 || g_keys_prev[0x9C] != 0;
    g_input_held = down ? INP_ENTER : 0;
    g_input_pressed = down && !was ? INP_ENTER : 0;
    g_input_released = !down && was ? INP_ENTER : 0;
    std::memcpy(g_keys_prev, keys, 256);
}
}  // namespace

void app_frame_step() {
    // Waits while the window is inactive, minimized or showing a modal box, leaving early once
    // quitting is requested.
    while (g_app_active == 0 || g_pause_minimized != 0 || g_pause_modal != 0) {
        if (g_quit_requested != 0) break;
        plat_sleep_ms(1);
    }
    // Throwing unwinds the game thread out of whatever command it is running.
    if (g_quit_requested != 0) throw VmThreadExit{};
    if (g_display_lock != nullptr) plat_lock_enter(g_display_lock);
    poll_enter_key();
    vm_tick_frame_counters();
    if (g_display_lock != nullptr) plat_lock_leave(g_display_lock);
    while (!plat_time_reached(plat_time_ms(), g_last_frame_end + 17)) plat_sleep_ms(1);
    // Stamped after the wait, so a slow frame starts the next 17 ms count from its own end instead
    // of catching up.
    g_last_frame_end = plat_time_ms();
}
