// The display as the software device's adapter reports it, made from SDL's
// desktop mode and mode list.
#include <algorithm>

#include "sdl_state.h"

namespace sdl {

namespace {

// Frame sizes the window can show at any desktop size: full screen scales the
// frame into a desktop-size window instead of switching the display's mode.
constexpr struct {
    u32 width, height;
} kScaledSizes[] = {{640, 480}, {800, 600}, {1024, 768}};

u32 device_format(Uint32 sdl_format) {
    switch (SDL_BYTESPERPIXEL(sdl_format)) {
        case 4: return PLAT_FMT_X8R8G8B8;
        case 3: return PLAT_FMT_R8G8B8;
        case 2: return SDL_BITSPERPIXEL(sdl_format) == 15 ? PLAT_FMT_X1R5G5B5 : PLAT_FMT_R5G6B5;
        default: return PLAT_FMT_UNKNOWN;
    }
}

// Bits per pixel as the game counts them: 24-bit colour in 32-bit pixels is 32.
u32 depth_bits(Uint32 sdl_format) {
    return SDL_BYTESPERPIXEL(sdl_format) == 4 ? 32 : static_cast<u32>(SDL_BITSPERPIXEL(sdl_format));
}

bool has_mode(const std::vector<PlatDisplayMode>& modes, const PlatDisplayMode& m) {
    return std::any_of(modes.begin(), modes.end(), [&](const PlatDisplayMode& o) {
        return o.width == m.width && o.height == m.height && o.refresh_rate == m.refresh_rate && o.format == m.format;
    });
}

}  // namespace

soft::DisplayReport display_report(const SDL_DisplayMode& desktop, const std::vector<SDL_DisplayMode>& modes) {
    soft::DisplayReport r;
    auto refresh = static_cast<u32>(std::max(desktop.refresh_rate, 0));
    r.desktop = PlatDisplayMode{static_cast<u32>(desktop.w), static_cast<u32>(desktop.h), refresh,
                                device_format(desktop.format)};
    r.desktop_settings = PlatDesktopMode{r.desktop.width, r.desktop.height, depth_bits(desktop.format), refresh};
    struct Entry {
        PlatDisplayMode mode;
        u32 bits;
    };
    std::vector<Entry> entries;
    for (const SDL_DisplayMode& m : modes)
        entries.push_back({{static_cast<u32>(m.w), static_cast<u32>(m.h), static_cast<u32>(std::max(m.refresh_rate, 0)),
                            device_format(m.format)},
                           depth_bits(m.format)});
    for (const auto& size : kScaledSizes)
        if (size.width <= r.desktop.width && size.height <= r.desktop.height)
            entries.push_back({{size.width, size.height, refresh, r.desktop.format}, r.desktop_settings.bits_per_pixel});
    // Smallest first, as the display lists them.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.mode.width != b.mode.width) return a.mode.width < b.mode.width;
        if (a.mode.height != b.mode.height) return a.mode.height < b.mode.height;
        return a.mode.refresh_rate < b.mode.refresh_rate;
    });
    for (const Entry& e : entries) {
        if (e.mode.format == PLAT_FMT_UNKNOWN || has_mode(r.modes, e.mode)) continue;
        r.modes.push_back(e.mode);
        r.settings.push_back(PlatDesktopMode{e.mode.width, e.mode.height, e.bits, e.mode.refresh_rate});
    }
    return r;
}

}  // namespace sdl
