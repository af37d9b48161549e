// Speaker names and messages in the message window.
#pragma once

#include "plat_types.h"

extern u8 g_skip_mode;  // nonzero while skip mode runs
extern u8 g_auto_mode;  // nonzero while auto mode runs

void vm_show_name();
void vm_show_message();
