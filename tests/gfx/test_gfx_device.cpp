// Graphics start-up on the software device: texture formats, device creation
// fallbacks and their questions, display modes, lost devices.
#include "gfx/gfx_scene_fixture.h"

namespace {

// SetUp is emptied so each test calls start with its own device configuration. GfxScene's TearDown
// still releases whatever the last start created.
class GfxDevice : public GfxScene {
protected:
    void SetUp() override {}
    // Each message box shown is listed as "caption: text", in the order shown.
    std::vector<std::string> captions() {
        std::vector<std::string> out;
        for (const HeadlessMessageBox& b : headless_message_boxes()) out.push_back(b.caption + ": " + b.text);
        return out;
    }
};

// Builds an event on frame 0 that answers a message box question with the given button.
HeadlessEvent answer(PlatAnswer a) {
    HeadlessEvent e;
    e.frame = 0;
    e.kind = HeadlessEvent::Kind::answer;
    e.answer = static_cast<int>(a);
    return e;
}

// Pictures prefer A8R8G8B8 and glyphs prefer A4R4G4B4, and each falls back to the other. When
// neither is accepted, start returns 5 and shows one error box. listed counts the accepted formats
// found in the table, so X8R8G8B8 counts and R5G6B5 alone gives 1.
TEST_F(GfxDevice, TextureFormatProbeChoosesPictureAndGlyphFormats) {
    struct Case {
        const char* name;
        std::vector<u32> accepted;
        int result;
        u32 picture, glyph;
        int listed;
    } cases[] = {
        {"both", {PLAT_FMT_A4R4G4B4, PLAT_FMT_R5G6B5, PLAT_FMT_A8R8G8B8}, 0, PLAT_FMT_A8R8G8B8, PLAT_FMT_A4R4G4B4, 3},
        {"only A4R4G4B4", {PLAT_FMT_A4R4G4B4}, 0, PLAT_FMT_A4R4G4B4, PLAT_FMT_A4R4G4B4, 1},
        {"only A8R8G8B8", {PLAT_FMT_A8R8G8B8, PLAT_FMT_X8R8G8B8}, 0, PLAT_FMT_A8R8G8B8, PLAT_FMT_A8R8G8B8, 2},
        {"neither", {PLAT_FMT_R5G6B5}, 5, 0, 0, 1},
    };
    // Each start calls finish first, so the previous case's device is released before the next is
    // made.
    for (const Case& k : cases) {
        HeadlessDeviceConfig device;
        device.texture_formats = k.accepted;
        EXPECT_EQ(start({}, device), k.result) << k.name;
        EXPECT_EQ(g_texture_format_count, k.listed) << k.name;
        if (k.result == 0) {
            EXPECT_EQ(g_picture_texture_format, k.picture) << k.name;
            EXPECT_EQ(g_glyph_texture_format, k.glyph) << k.name;
            EXPECT_TRUE(captions().empty()) << k.name;
        } else {
            EXPECT_EQ(captions(), (std::vector<std::string>{"error: Tex Format Error 1"})) << k.name;
        }
    }
    // The list keeps the table's order.
    HeadlessDeviceConfig device;
    // The device accepts these formats in the reverse order of the table, yet the list follows the
    // table.
    device.texture_formats = {PLAT_FMT_R5G6B5, PLAT_FMT_A4R4G4B4, PLAT_FMT_A8R8G8B8};
    ASSERT_EQ(start({}, device), 0);
    ASSERT_EQ(g_texture_format_count, 3);
    EXPECT_STREQ(g_texture_formats[0].name, "D3DFMT_A8R8G8B8");
    EXPECT_STREQ(g_texture_formats[1].name, "D3DFMT_A4R4G4B4");
    EXPECT_STREQ(g_texture_formats[2].name, "D3DFMT_R5G6B5");
}

// Creation tries hardware vertex processing, then software vertex processing, then the reference
// device. Without HAL caps it first asks the question, and OK goes on to the reference device.
// Cancel, a missing reference driver, or no device at all return 4, with "Direct3D Init Error" as
// the last box. g_device_type stays HAL whenever creation fails.
TEST_F(GfxDevice, DeviceCreationFallsBackAndAsksWithoutHardware) {
    const std::string question =
        "Direct3D Error: Not Support HAL!\n\x82\xb1\x82\xcc\x82\xdc\x82\xdc\x91\xb1\x8d\x73\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x42";
    struct Case {
        const char* name;
        bool hal_caps, ref_caps, hal_hw, hal_sw, ref;
        std::vector<HeadlessEvent> answers;
        int result;
        u32 type;
        std::vector<std::string> boxes;
    } cases[] = {
        {"hardware", true, true, true, true, true, {}, 0, PLAT_DEVTYPE_HAL, {}},
        {"software vertex processing", true, true, false, true, true, {}, 0, PLAT_DEVTYPE_HAL, {}},
        {"reference device third", true, true, false, false, true, {}, 0, PLAT_DEVTYPE_REF, {}},
        {"no HAL, OK", false, true, false, false, true, {answer(PlatAnswer::ok)}, 0, PLAT_DEVTYPE_REF, {question}},
        {"no HAL, Cancel", false, true, false, false, true, {answer(PlatAnswer::cancel)}, 4, PLAT_DEVTYPE_HAL,
         {question, "error: Direct3D Init Error"}},
        {"no HAL, no reference", false, false, false, false, false, {answer(PlatAnswer::ok)}, 4, PLAT_DEVTYPE_HAL,
         {question, "Direct3D Error: Not Support RefDriver!", "error: Direct3D Init Error"}},
        {"no device at all", true, true, false, false, false, {}, 4, PLAT_DEVTYPE_HAL,
         {"Direct3D Error: Direct3D Not Initial Device!", "error: Direct3D Init Error"}},
    };
    for (const Case& k : cases) {
        HeadlessDeviceConfig device;
        device.hal_caps = k.hal_caps;
        device.ref_caps = k.ref_caps;
        device.create_hal_hardware_vp = k.hal_hw;
        device.create_hal_software_vp = k.hal_sw;
        device.create_ref = k.ref;
        EXPECT_EQ(start(k.answers, device), k.result) << k.name;
        EXPECT_EQ(g_device_type, k.type) << k.name;
        // A device exists only when start returned 0.
        EXPECT_EQ(g_device != nullptr, k.result == 0) << k.name;
        EXPECT_EQ(captions(), k.boxes) << k.name;
    }
}

// The only 640x480 mode listed is R5G6B5, and the test expects that mode to be refused. A failed
// adapter object gives its own box but the same result 4.
TEST_F(GfxDevice, StartUpFailsWithoutA640x480ModeInTheDesktopFormat) {
    HeadlessDeviceConfig device;
    device.modes = {{640, 480, 60, PLAT_FMT_R5G6B5}, {800, 600, 60, PLAT_FMT_X8R8G8B8}};
    EXPECT_EQ(start({}, device), 4);
    EXPECT_EQ(captions(), (std::vector<std::string>{"Direct3D Not Initial!: Direct3D Not Initial!",
                                                    "error: Direct3D Init Error"}));
    HeadlessDeviceConfig no_adapter;
    no_adapter.adapter_create_fails = true;
    EXPECT_EQ(start({}, no_adapter), 4);
    EXPECT_EQ(captions(), (std::vector<std::string>{"Direct3D Error: Direct3D8 Object Create error!",
                                                    "error: Direct3D Init Error"}));
}

TEST_F(GfxDevice, PresentParametersDescribeAWindowed640x480DiscardDevice) {
    ASSERT_EQ(start({}, HeadlessDeviceConfig{}), 0);
    EXPECT_EQ(g_present_params.back_buffer_width, 640u);
    EXPECT_EQ(g_present_params.back_buffer_height, 480u);
    EXPECT_EQ(g_present_params.back_buffer_format, static_cast<u32>(PLAT_FMT_X8R8G8B8));
    // These values are the swap effect and flags that the software device is expected to receive.
    // The test checks them but does not interpret them.
    EXPECT_EQ(g_present_params.swap_effect, 1u);
    EXPECT_EQ(g_present_params.windowed, 1);
    EXPECT_EQ(g_present_params.flags, 1u);
    EXPECT_EQ(g_present_params.enable_auto_depth_stencil, 0);
    EXPECT_EQ(pixel(0, 0), 0xFF000000u) << "start-up clears to opaque black";
    gfx_release_direct3d();
    EXPECT_EQ(g_device, nullptr);
    EXPECT_EQ(g_d3d, nullptr);
    EXPECT_EQ(g_texture_formats, nullptr);
    gfx_release_direct3d();  // twice: nothing left to release
}

TEST_F(GfxDevice, DisplayModesKeepTheDesktopDepthAndFrequencyRule) {
    HeadlessDeviceConfig device;
    device.desktop_settings.refresh_rate = 75;
    device.display_settings = {{640, 480, 16, 60}, {640, 480, 32, 85}, {640, 480, 32, 60}};
    struct Case {
        int major, minor;
        u32 frequency;
    } cases[] = {{5, 0, 75}, {5, 1, 75}, {4, 10, 0}, {10, 0, 0}};
    for (const Case& k : cases) {
        ASSERT_EQ(start({}, device, k.major, k.minor), 0);
        EXPECT_EQ(gfx_get_display_mode()->width, 1024u);
        EXPECT_EQ(gfx_get_display_mode()->bits_per_pixel, 32u);
        EXPECT_EQ(gfx_get_display_mode()->frequency, k.frequency) << k.major << "." << k.minor;
        GfxDisplayMode mode;
        ASSERT_EQ(gfx_find_display_mode(640, 480, &mode), 1);
        EXPECT_EQ(mode.bits_per_pixel, 32u) << "the first mode of the desktop's depth";
        EXPECT_EQ(mode.frequency, k.frequency) << "the desktop's frequency, not the mode's";
        GfxDisplayMode untouched{1, 2, 3, 4};
        // No 320x200 mode exists, so the search returns 0 and leaves the output untouched.
        EXPECT_EQ(gfx_find_display_mode(320, 200, &untouched), 0);
        EXPECT_EQ(untouched.width, 1u);
    }
}

TEST_F(GfxDevice, LostDeviceIsResetAndFramesComeBack) {
    ASSERT_EQ(start({}, HeadlessDeviceConfig{}), 0);
    gfx_set_sprite(0, 0, 0, 640, 480, 0, 0, 0);
    gfx_make_fill_sprite(0);
    gfx_set_sprite_argb(0, 255, 10, 20, 30);
    HeadlessDeviceConfig device;
    // Two failed presents and one failed reset: the first frame fails both, and the second frame's
    // reset succeeds. The fill colour (10, 20, 30) then reads back as 0xFF0A141E.
    device.present_failures = 2;
    device.reset_failures = 1;
    headless_configure_device(device);
    gfx_render_frame();  // present fails, reset fails
    gfx_render_frame();  // present fails, reset succeeds
    EXPECT_EQ(pixel(5, 5), 0xFF0A141Eu) << "the render states are set again after the reset";
    gfx_render_frame();
    EXPECT_EQ(headless_last_frame()[5 * 640 + 5], 0xFF0A141Eu);
    // No failures remain, so a reset now returns 1.
    EXPECT_EQ(gfx_reset_device(), 1);
}

TEST_F(GfxDevice, TextureLockFailsWhenInjectedAndIsUsableFromAnotherThread) {
    ASSERT_EQ(start({}, HeadlessDeviceConfig{}), 0);
    PlatTexture* t = plat_device_create_texture(g_device, 256, 256, 1, 0, PLAT_FMT_A4R4G4B4, PLAT_POOL_MANAGED);
    ASSERT_NE(t, nullptr);
    // A 128x256 size and the R5G6B5 format are both refused by the default configuration.
    EXPECT_EQ(plat_device_create_texture(g_device, 128, 256, 1, 0, PLAT_FMT_A4R4G4B4, 1), nullptr);
    EXPECT_EQ(plat_device_create_texture(g_device, 256, 256, 1, 0, PLAT_FMT_R5G6B5, 1), nullptr);
    HeadlessDeviceConfig device;
    // Only the next lock fails. The lock on the other thread then succeeds and writes through the
    // same texture.
    device.texture_lock_failures = 1;
    headless_configure_device(device);
    PlatLockedRect rect;
    EXPECT_FALSE(plat_texture_lock(t, 0, &rect));
    PlatThread* other = plat_thread_start([t] {
        PlatLockedRect r;
        ASSERT_TRUE(plat_texture_lock(t, 0, &r));
        // The pitch is 256 texels times 2 bytes for A4R4G4B4.
        EXPECT_EQ(r.pitch, 512);
        u16* row = static_cast<u16*>(r.bits);
        row[0] = 0xF8C4;  // A4R4G4B4: alpha 15, red 8, green 12, blue 4
        plat_texture_unlock(t, 0);
    });
    plat_thread_join(other);
    // Drawn 1:1 at (0,0): the texel expands each nibble n to n * 17.
    Quad q = {};
    for (int i = 0; i < 4; ++i) gfx_quad_set_color(i, &q, 255, 255, 255, 255);
    gfx_quad_set_position(&q, 0, 0, 0, 1, 1);
    gfx_quad_set_uv(&q, 0, 0, 1, 1);
    // The texel's alpha is 15, so blending over the black clear yields the texel colour unchanged.
    plat_device_clear(g_device, PLAT_CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    plat_device_set_render_state(g_device, PLAT_RS_ALPHABLENDENABLE, 1);
    plat_device_set_render_state(g_device, PLAT_RS_SRCBLEND, PLAT_BLEND_SRCALPHA);
    plat_device_set_render_state(g_device, PLAT_RS_DESTBLEND, PLAT_BLEND_INVSRCALPHA);
    gfx_push_quad(&q, t);
    gfx_flush_quads();
    EXPECT_EQ(pixel(0, 0), 0xFF88CC44u);
    plat_texture_release(t);
}

}  // namespace
