// The system file: settings, read marks, gallery marks and system variables.
#pragma once

void app_reset_settings();
int app_read_system_file();   // 0 on success, -1 otherwise
int app_write_system_file();  // 0 on success, -1 otherwise
