// Stand-in for the system file: nothing is stored.
#include "app/app_system_file.h"

void app_reset_settings() {}
int app_read_system_file() { return -1; }
int app_write_system_file() { return -1; }
