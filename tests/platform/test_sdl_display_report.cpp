// The real build's adapter reports the display SDL sees: the desktop's mode,
// SDL's modes and the frame sizes the window scales, each once, smallest first.
#include <gtest/gtest.h>

#include "sdl/sdl_state.h"

namespace {

// Only size, refresh rate and format are set; the other fields stay zero. The default format is
// RGB888.
SDL_DisplayMode sdl_mode(int w, int h, int hz, Uint32 format = SDL_PIXELFORMAT_RGB888) {
    SDL_DisplayMode m{};
    m.w = w, m.h = h, m.refresh_rate = hz, m.format = format;
    return m;
}

// Comparing Size member by member, with operator<< below, lets gtest print a mismatch as
// 640x480@60.
struct Size {
    u32 w, h, hz;
};

// Keeps the width, height and refresh of each reported mode, in order, so a whole list is compared
// at once.
std::vector<Size> sizes(const soft::DisplayReport& r) {
    std::vector<Size> out;
    for (const PlatDisplayMode& m : r.modes) out.push_back({m.width, m.height, m.refresh_rate});
    return out;
}

bool operator==(const Size& a, const Size& b) { return a.w == b.w && a.h == b.h && a.hz == b.hz; }
std::ostream& operator<<(std::ostream& os, const Size& s) { return os << s.w << "x" << s.h << "@" << s.hz; }

TEST(SdlDisplayReport, DesktopModesAndScaledSizes) {
    struct Case {
        const char* what;
        SDL_DisplayMode desktop;
        std::vector<SDL_DisplayMode> modes;
        std::vector<Size> want;
    };
    // The scaled sizes 640x480, 800x600 and 1024x768 are added at the desktop's refresh, but only
    // those no larger than the desktop. SDL's modes are merged in, each size and refresh appearing
    // once, ordered by size then refresh, so 1920x1080@50 comes before @60. On the 800x600
    // desktop, 1024x768 is dropped.
    const Case cases[] = {
        {"a virtual screen with its one mode", sdl_mode(1024, 768, 0), {sdl_mode(1024, 768, 0)},
         {{640, 480, 0}, {800, 600, 0}, {1024, 768, 0}}},
        {"a wide monitor", sdl_mode(1920, 1080, 60), {sdl_mode(1920, 1080, 60), sdl_mode(1280, 720, 60), sdl_mode(1920, 1080, 50)},
         {{640, 480, 60}, {800, 600, 60}, {1024, 768, 60}, {1280, 720, 60}, {1920, 1080, 50}, {1920, 1080, 60}}},
        {"a small desktop: no size larger than it", sdl_mode(800, 600, 75), {},
         {{640, 480, 75}, {800, 600, 75}}},
    };
    for (const Case& c : cases) {
        soft::DisplayReport r = sdl::display_report(c.desktop, c.modes);
        EXPECT_EQ(sizes(r), c.want) << c.what;
        EXPECT_EQ(r.desktop.width, static_cast<u32>(c.desktop.w)) << c.what;
        EXPECT_EQ(r.desktop.height, static_cast<u32>(c.desktop.h)) << c.what;
        // The default RGB888 desktop maps to X8R8G8B8.
        EXPECT_EQ(r.desktop.format, static_cast<u32>(PLAT_FMT_X8R8G8B8)) << c.what;
        EXPECT_EQ(r.desktop_settings.refresh_rate, static_cast<u32>(c.desktop.refresh_rate)) << c.what;
        // settings runs parallel to modes, index by index.
        ASSERT_EQ(r.settings.size(), r.modes.size()) << c.what;
        for (size_t i = 0; i < r.modes.size(); ++i) {
            EXPECT_EQ(r.settings[i].width, r.modes[i].width);
            EXPECT_EQ(r.settings[i].bits_per_pixel, 32u) << "24-bit colour in 32-bit pixels counts as 32";
        }
    }
}

TEST(SdlDisplayReport, DepthAndFormatFollowTheDesktop) {
    struct Case {
        Uint32 format;
        u32 device_format, bits;
    };
    const Case cases[] = {
        {SDL_PIXELFORMAT_ARGB8888, PLAT_FMT_X8R8G8B8, 32},
        {SDL_PIXELFORMAT_RGB565, PLAT_FMT_R5G6B5, 16},
        {SDL_PIXELFORMAT_RGB555, PLAT_FMT_X1R5G5B5, 15},
        {SDL_PIXELFORMAT_RGB24, PLAT_FMT_R8G8B8, 24},
    };
    for (const Case& c : cases) {
        // With no SDL modes and a 640x480 desktop, only the 640x480 scaled size remains.
        soft::DisplayReport r = sdl::display_report(sdl_mode(640, 480, 60, c.format), {});
        EXPECT_EQ(r.desktop.format, c.device_format) << SDL_GetPixelFormatName(c.format);
        // RGB555 counts as 15 bits, not 16.
        EXPECT_EQ(r.desktop_settings.bits_per_pixel, c.bits) << SDL_GetPixelFormatName(c.format);
        ASSERT_EQ(r.modes.size(), 1u);
        EXPECT_EQ(r.modes[0].format, c.device_format) << "the scaled size in the desktop's format";
    }
}

}  // namespace
