// The input's per-run state put back to a first start's values.
#include "input/inp_run_state.h"

#include "input/inp_keys.h"
#include "input/inp_mouse.h"

namespace {
// One name for each variable inp_reset_run_state puts back, in the same order, the last two reset
// through inp_reset_mouse_state; add to both lists together.
constexpr const char* kResetNames[] = {
    "g_input_pressed", "g_input_released", "g_input_held",     "g_key_state",      "g_key_state_prev",
    "g_joy_state",     "g_joy_state_prev", "g_controller_ready", "g_mouse_button", "g_mouse_button_prev",
    "g_wheel_up",      "g_mouse_state",    "g_wheel_delta",
};
}  // namespace

void inp_reset_run_state() {
    reset_to_first_start(g_input_pressed);
    reset_to_first_start(g_input_released);
    reset_to_first_start(g_input_held);
    reset_to_first_start(g_key_state);
    reset_to_first_start(g_key_state_prev);
    reset_to_first_start(g_joy_state);
    reset_to_first_start(g_joy_state_prev);
    reset_to_first_start(g_controller_ready);
    reset_to_first_start(g_mouse_button);
    reset_to_first_start(g_mouse_button_prev);
    reset_to_first_start(g_wheel_up);
    inp_reset_mouse_state();
}

// Bundles the tag, the reset function and the name list; the last member is left empty.
SubsystemState inp_run_state() { return {"inp", inp_reset_run_state, kResetNames, {}}; }
