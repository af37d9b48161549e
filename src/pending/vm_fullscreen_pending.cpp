// Stand-in for full-screen text: nothing is shown.
#include "script/vm_fullscreen.h"
#include "script/vm_message.h"

void vm_show_fullscreen_text(int is_message) {
    if (is_message != 0) vm_show_message();
    else vm_show_name();
}
