// The real window's frame placement and keyboard table: the 640x480 frame
// letterboxed into any window, the pointer mapped back, and key codes.
#include <gtest/gtest.h>

#include "plat_window.h"
#include "sdl/sdl_state.h"

namespace {

TEST(SdlFrameRect, LargestCentredFourByThreeRectangle) {
    struct Case {
        int window_w, window_h;
        sdl::FrameRect want;
    };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1024, 768, {0, 0, 1024, 768}},
        {1920, 1080, {240, 0, 1440, 1080}},  // bars left and right
        {1280, 1024, {0, 32, 1280, 960}},    // bars above and below
        {641, 480, {0, 0, 640, 480}},        // one spare column: no room to centre
        {100, 1000, {0, 462, 100, 75}},
        {0, 480, {0, 0, 640, 480}},          // no window yet: the frame's own size
        {640, -1, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        sdl::FrameRect r = sdl::frame_rect(c.window_w, c.window_h);
        EXPECT_EQ(r.x, c.want.x) << c.window_w << "x" << c.window_h;
        EXPECT_EQ(r.y, c.want.y) << c.window_w << "x" << c.window_h;
        EXPECT_EQ(r.w, c.want.w) << c.window_w << "x" << c.window_h;
        EXPECT_EQ(r.h, c.want.h) << c.window_w << "x" << c.window_h;
    }
}

TEST(SdlFrameRect, PointerMapsOntoTheFrameAndOutsideItPastItsEdges) {
    struct Case {
        int wx, wy, window_w, window_h, fx, fy;
    };
    const Case cases[] = {
        {0, 0, 640, 480, 0, 0},
        {639, 479, 640, 480, 639, 479},
        {240, 0, 1920, 1080, 0, 0},          // the frame's corner, past the left bar
        {1679, 1079, 1920, 1080, 639, 479},  // its last pixel
        {960, 540, 1920, 1080, 320, 240},
        {100, 540, 1920, 1080, -63, 240},    // on the bar: left of the frame
        {239, 540, 1920, 1080, -1, 240},
        {1800, 540, 1920, 1080, 693, 240},   // right of it
        {0, 10, 1280, 1024, 0, -11},         // above it
        {0, 31, 1280, 1024, 0, -1},
    };
    for (const Case& c : cases) {
        int fx = 0, fy = 0;
        sdl::window_to_frame(c.wx, c.wy, c.window_w, c.window_h, &fx, &fy);
        EXPECT_EQ(fx, c.fx) << c.wx << "," << c.wy << " in " << c.window_w << "x" << c.window_h;
        EXPECT_EQ(fy, c.fy) << c.wx << "," << c.wy << " in " << c.window_w << "x" << c.window_h;
    }
}

TEST(SdlKeys, ScancodesTakeTheClassicKeyboardCodes) {
    struct Case {
        SDL_Scancode sc;
        u8 code;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_LCTRL, 0x1D},  {SDL_SCANCODE_RCTRL, 0x9D},  {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_UP, 0xC8},     {SDL_SCANCODE_DOWN, 0xD0},   {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD},  {SDL_SCANCODE_F1, 0x3B},     {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_Z, 0x2C},      {SDL_SCANCODE_PAGEDOWN, 0xD1},
        {SDL_SCANCODE_UNKNOWN, 0},   {SDL_SCANCODE_F13, 0},       // keys the game has no code for
    };
    for (const Case& c : cases) EXPECT_EQ(sdl::key_code(c.sc), c.code) << SDL_GetScancodeName(c.sc);
}

TEST(SdlKeys, EveryMappedScancodeHasItsOwnCode) {
    int owner[256] = {};
    for (int sc = 1; sc < SDL_NUM_SCANCODES; ++sc) {
        u8 code = sdl::key_code(static_cast<SDL_Scancode>(sc));
        if (code == 0) continue;
        EXPECT_EQ(owner[code], 0) << "code " << int{code} << " for scancodes " << owner[code] << " and " << sc;
        owner[code] = sc;
    }
}

TEST(SdlKeys, WindowMessagesCarryEnterAndF4) {
    EXPECT_EQ(sdl::virtual_key(SDLK_RETURN), PLAT_VK_RETURN);
    EXPECT_EQ(sdl::virtual_key(SDLK_KP_ENTER), PLAT_VK_RETURN);
    EXPECT_EQ(sdl::virtual_key(SDLK_F4), PLAT_VK_F4);
    EXPECT_EQ(sdl::virtual_key(SDLK_a), 0u);
}

}  // namespace
