// Stand-in for the scene backups and message pictures: nothing is kept or shown.
#include "ui/ui_scene_backup.h"

void ui_save_sprite_table() {}
void ui_restore_sprite_table() {}
void ui_save_anim_slots() {}
void ui_restore_anim_slots() {}
void ui_copy_scene_to_state() {}
int ui_show_message_picture(int) { return 1; }
