// Quick save, rollback and the screen rebuilt after a load.
#pragma once

#include "plat_types.h"

extern u8 g_rollback_count;  // snapshots in the rollback ring, 0-24

void vm_restore_screen();
