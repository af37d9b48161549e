// The content loader's process-wide state: its reset to a first start's values.
#pragma once

#include "app/app_run_state.h"

// Per run: the content tables forgotten, as before the table file is read.
void arc_reset_run_state();
SubsystemState arc_run_state();
