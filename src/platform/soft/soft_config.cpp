// The software device's configuration.
#include "soft/soft_config.h"

namespace soft {

namespace {
HeadlessDeviceConfig g_config;
std::mutex g_config_mutex;
}  // namespace

HeadlessDeviceConfig& config() { return g_config; }
std::mutex& config_mutex() { return g_config_mutex; }

// counter points at one of the config's int fields, such as present_failures: with 2 left, the
// next two calls fail and later ones succeed, and a count of zero or less never fails.
bool take_failure(int HeadlessDeviceConfig::*counter) {
    std::lock_guard<std::mutex> hold(g_config_mutex);
    int& left = g_config.*counter;
    if (left <= 0) return false;
    --left;
    return true;
}

}  // namespace soft

void headless_configure_device(const HeadlessDeviceConfig& config) {
    std::lock_guard<std::mutex> hold(soft::config_mutex());
    soft::config() = config;
}
