// The three character slots of a scene.
#pragma once

// Empties every character slot whose record is set, at once (no fade, no wait).
void vm_clear_char_slots();
