// Stand-in for the closing slideshow: nothing is shown.
#include "script/vm_commands.h"

void cmd_slideshow() {}
