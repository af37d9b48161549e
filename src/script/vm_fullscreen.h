// Full-screen text mode.
#pragma once

// is_message: 0 for a name unit, 1 for a message unit.
void vm_show_fullscreen_text(int is_message);
