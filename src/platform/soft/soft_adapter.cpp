// The software device's adapter: the display's desktop mode and mode list (as
// the backend reports them), accepted texture formats and device creation.
#include <algorithm>

#include "soft/soft_config.h"
#include "soft/soft_display.h"
#include "soft/soft_objects.h"

namespace {
// Copies the whole configuration under its lock, so the fields a caller reads belong to one
// configuration even if it is replaced meanwhile.
HeadlessDeviceConfig snapshot() {
    std::lock_guard<std::mutex> hold(soft::config_mutex());
    return soft::config();
}
}  // namespace

PlatAdapter* plat_adapter_create(u32) {
    // The argument is ignored; creation fails only when the configuration says so.
    if (snapshot().adapter_create_fails) return nullptr;
    return new PlatAdapter;
}

void plat_adapter_release(PlatAdapter* adapter) { delete adapter; }

bool plat_adapter_get_caps(PlatAdapter* adapter, u32 ordinal, u32 device_type) {
    if (adapter == nullptr || ordinal != 0) return false;
    HeadlessDeviceConfig c = snapshot();
    // HAL answers hal_caps, REF answers ref_caps, and any other type answers false.
    return device_type == PLAT_DEVTYPE_HAL ? c.hal_caps : device_type == PLAT_DEVTYPE_REF && c.ref_caps;
}

bool plat_adapter_get_display_mode(PlatAdapter* adapter, u32 ordinal, PlatDisplayMode* out) {
    if (adapter == nullptr || ordinal != 0 || out == nullptr) return false;
    soft::DisplayReport d = soft::display();
    // When the backend could not read the desktop mode, false is returned rather than a default
    // mode.
    if (!d.desktop_readable) return false;
    *out = d.desktop;
    return true;
}

u32 plat_adapter_mode_count(PlatAdapter* adapter, u32 ordinal) {
    if (adapter == nullptr || ordinal != 0) return 0;
    // Each call asks soft::display() afresh, and enum_mode does the same, checking its index
    // against the list it just read.
    return static_cast<u32>(soft::display().modes.size());
}

bool plat_adapter_enum_mode(PlatAdapter* adapter, u32 ordinal, u32 index, PlatDisplayMode* out) {
    if (adapter == nullptr || ordinal != 0 || out == nullptr) return false;
    soft::DisplayReport d = soft::display();
    if (index >= d.modes.size()) return false;
    *out = d.modes[index];
    return true;
}

bool plat_adapter_check_format(PlatAdapter* adapter, u32 ordinal, u32 device_type, u32, u32,
                               u32 resource_type, u32 check_format) {
    if (adapter == nullptr || ordinal != 0 || resource_type != PLAT_RTYPE_TEXTURE) return false;
    // Formats are accepted only for a device type that has caps: a REF check with ref_caps false
    // refuses every format.
    if (!plat_adapter_get_caps(adapter, ordinal, device_type)) return false;
    HeadlessDeviceConfig c = snapshot();
    return std::find(c.texture_formats.begin(), c.texture_formats.end(), check_format) != c.texture_formats.end();
}

PlatDevice* plat_adapter_create_device(PlatAdapter* adapter, u32 ordinal, u32 device_type, void*, u32 flags,
                                       const PlatPresentParams* params) {
    if (adapter == nullptr || ordinal != 0 || params == nullptr) return nullptr;
    HeadlessDeviceConfig c = snapshot();
    bool ok = false;
    // HAL creation depends on whether hardware vertex processing was asked for; a type other than
    // HAL or REF leaves ok false.
    if (device_type == PLAT_DEVTYPE_HAL)
        ok = flags & PLAT_CREATE_HARDWARE_VERTEXPROCESSING ? c.create_hal_hardware_vp : c.create_hal_software_vp;
    else if (device_type == PLAT_DEVTYPE_REF)
        ok = c.create_ref;
    if (!ok) return nullptr;
    auto* device = new PlatDevice;
    device->params = *params;
    // A new device starts with the same states that a reset restores.
    soft::set_default_states(device);
    return device;
}

u32 plat_desktop_refresh_rate() { return soft::display().desktop_settings.refresh_rate; }

bool plat_enum_display_settings(u32 index, PlatDesktopMode* out) {
    soft::DisplayReport d = soft::display();
    // The index is checked against the same report it is read from.
    if (out == nullptr || index >= d.settings.size()) return false;
    *out = d.settings[index];
    return true;
}
