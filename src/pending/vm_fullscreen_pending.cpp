// Stand-in for full-screen text: shown as window messages.
#include "script/vm_fullscreen.h"
#include "script/vm_message.h"

u8 g_fs_page_open = 0;

void vm_show_fullscreen_text(int is_message) {
    if (is_message != 0) vm_show_message();
    else vm_show_name();
}
