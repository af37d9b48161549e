// The input's process-wide state: its reset to a first start's values.
#pragma once

#include "app/app_run_state.h"

// Per run: the keys, the controller and the mouse as a fresh process finds them.
void inp_reset_run_state();
SubsystemState inp_run_state();

// The mouse poll's own state (inp_mouse.cpp).
void inp_reset_mouse_state();
