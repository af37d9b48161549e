// Stand-in for the character slots: nothing to empty.
#include "script/vm_char_slots.h"

void vm_clear_char_slots() {}
