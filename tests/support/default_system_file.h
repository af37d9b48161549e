// The system file a first run writes: every setting at its default, the read
// marks and system variables zero (the window position as the defaults have it).
#pragma once

#include <cstring>
#include <vector>

#include "app/app_system_file.h"

inline std::vector<char> default_system_file() {
    const ConfigRecord saved_config = g_config_record;
    const SystemRecord saved_system = g_system_record;
    app_reset_settings();
    g_system_record = SystemRecord{};
    app_apply_system_defaults();
    std::vector<char> bytes(kSystemFileBytes);
    std::memcpy(bytes.data(), &g_config_record, sizeof g_config_record);
    std::memcpy(bytes.data() + sizeof g_config_record, &g_system_record, sizeof g_system_record);
    g_config_record = saved_config;
    g_system_record = saved_system;
    return bytes;
}
