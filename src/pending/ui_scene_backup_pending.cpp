// Stand-in for the backups of the sprite table and animation slots taken
// around the screens that open over the story: nothing is kept.
#include "ui/ui_scene_backup.h"

void ui_save_sprite_table() {}
void ui_restore_sprite_table() {}
void ui_save_anim_slots() {}
void ui_restore_anim_slots() {}
