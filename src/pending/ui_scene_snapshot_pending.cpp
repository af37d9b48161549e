// Stand-in for the scene snapshot and the message pictures: nothing is
// captured or shown.
#include "ui/ui_scene_backup.h"

void ui_copy_scene_to_state() {}
int ui_show_message_picture(int) { return 1; }
