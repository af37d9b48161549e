// The glyph drawer: delays, the fast-forward, the fade-in and the shadow quads.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "input/inp_keys.h"
#include <unistd.h>

#include "gfx/gfx_device.h"
#include "gfx/gfx_pictures.h"
#include "gfx/txt_glyph_cache.h"
#include "plat_file.h"
#include "gfx/gfx_quad_batch.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_layout.h"
#include "testing/plat_headless.h"
#include "testing/plat_headless_device.h"
#include "plat_text.h"
#include "script/vm_game_state.h"
#include "support/temp_folder.h"

namespace {

// Every quad handed to the capture hook, in draw order. frame() empties it first, so after a draw
// it holds that one frame's quads.
std::vector<Quad> g_captured;

class GlyphDrawer : public testing::Test {
protected:
    // The headless platform and device are configured before gfx_init_direct3d. The sprites and
    // game state are then reset, so each test lays its glyphs from an empty sprite table with
    // glyph_count at zero.
    void SetUp() override {
        headless_configure(HeadlessConfig{});
        headless_configure_device(HeadlessDeviceConfig{});
        ASSERT_EQ(gfx_init_direct3d(), 0);
        gfx_clear_all_sprites();
        g_game_state = GameState{};
        g_input_held = g_input_pressed = 0;
        g_captured.clear();
        g_quad_capture = [](const Quad& quad, PlatTexture*) { g_captured.push_back(quad); };
    }
    // The capture hook is removed before the quad flush and the device release, so nothing more is
    // appended to g_captured once the test body is over.
    void TearDown() override {
        g_quad_capture = nullptr;
        gfx_flush_quads();
        g_input_held = 0;
        gfx_clear_all_sprites();
        gfx_release_direct3d();
    }
    // Layout takes Shift_JIS bytes, so the UTF-8 text is converted first. The box starts at x 28,
    // y 338 and is 546 pixels wide, and step is the delay added for each further glyph.
    void lay(const std::string& utf8, u32 colour, int step) {
        std::string text;
        ASSERT_TRUE(plat_utf8_to_sjis(utf8, text));
        txt_layout_message(text.data(), static_cast<int>(text.size()), 28, 338, 546, colour, step);
    }
    // g_text_appearing is zeroed before each draw, so the value read afterwards is what this one
    // frame set. The return is the number of quads drawn, which is two per visible glyph.
    int frame() {
        g_captured.clear();
        g_text_appearing = 0;
        gfx_draw_glyph_sprites();
        return static_cast<int>(g_captured.size());
    }
};

}  // namespace

// With step 2 the delays are 0, 2 and 4. Glyph 0 shows on the first frame, glyph 1 on the third
// and glyph 2 on the fifth, when no glyph waits any longer and g_text_appearing falls to 0.
TEST_F(GlyphDrawer, DelaysShowGlyphsOneByOne) {
    lay("あいう", kTextWhite, 2);
    EXPECT_EQ(frame(), 2);  // glyph 0: shadow and glyph
    EXPECT_EQ(g_text_appearing, 1);
    EXPECT_EQ(frame(), 2);
    EXPECT_EQ(frame(), 4);  // glyph 1 after 2 frames
    frame();
    EXPECT_EQ(frame(), 6);
    EXPECT_EQ(g_text_appearing, 0);
    // Shadow first, black at +2,+2; then the glyph in its colour.
    const Quad& shadow = g_captured[g_captured.size() - 2];
    const Quad& glyph = g_captured.back();
    EXPECT_FLOAT_EQ(shadow.v[0].x - glyph.v[0].x, 2.0f);
    EXPECT_FLOAT_EQ(shadow.v[3].y - glyph.v[3].y, 2.0f);
    EXPECT_EQ(shadow.v[0].diffuse, 0xFF000000u);
    EXPECT_EQ(glyph.v[2].diffuse, 0xFFFFFFFFu);
    // The glyph quad sits half a pixel left of its layout x of 28.
    EXPECT_FLOAT_EQ(glyph.v[0].x, 28.0f - 0.5f);
}

// Held Ctrl skips the delays of 0 to 40, so all five glyphs (ten quads) are drawn on the very
// first frame.
TEST_F(GlyphDrawer, CtrlShowsTheWholeTextNextFrame) {
    lay("あいうえお", kTextWhite, 10);
    g_input_held = INP_CTRL;
    EXPECT_EQ(frame(), 10);
    EXPECT_EQ(g_text_appearing, 0);
}

// Hidden glyphs draw no quads, but their delays still count down: glyph 1 starts at 3 and is at 2
// after one frame.
TEST_F(GlyphDrawer, HiddenGlyphsKeepCountingAndFadeInBySixteen) {
    lay("あい", 0x40FFFFFF, 3);
    txt_hide_glyphs(0, 2);
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(g_text_appearing, 1) << "glyph 1 still waits although hidden";
    EXPECT_EQ(g_sprites[kGlyphFirstSprite + 1].glyph_delay, 2);
    // Setting glyph 0 active again by hand makes it draw once more and fade in from the laid-out
    // alpha of 0x40.
    g_sprites[kGlyphFirstSprite].active = 1;
    frame();
    EXPECT_EQ(g_sprites[kGlyphFirstSprite].a, 0x40 + 16);  // one draw since it was shown again
    // Alpha would reach 80 + 20 * 16 = 400, but it stops at 255, which the eleventh of these draws
    // already reaches.
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_EQ(g_sprites[kGlyphFirstSprite].a, 255);
    txt_hide_glyphs(-5, 1000);  // clamped to the glyph sprites
    EXPECT_EQ(g_sprites[kGlyphFirstSprite].active, 0);
}

// A page is 256 by 256 four-byte pixels. One pixel, at row 5 and column 7, gets full colour and
// alpha 128, and the upload must put it at the same place in either texture format.
TEST(GlyphTextures, PagesConvertIntoBothFormats) {
    headless_configure(HeadlessConfig{});
    headless_configure_device(HeadlessDeviceConfig{});
    ASSERT_EQ(gfx_init_direct3d(), 0);
    std::vector<u8> page(kGlyphPageBytes, 0);
    const u8 pixel[4] = {0xFF, 0xFF, 0xFF, 128};
    std::memcpy(&page[(5 * 256 + 7) * 4], pixel, 4);
    for (u32 format : {PLAT_FMT_A4R4G4B4, PLAT_FMT_A8R8G8B8}) {
        PlatTexture* texture = plat_device_create_texture(g_device, 256, 256, 1, 0, format, PLAT_POOL_MANAGED);
        ASSERT_NE(texture, nullptr);
        ASSERT_EQ(txt_upload_glyph_page(texture, page.data()), 1);
        PlatLockedRect locked;
        ASSERT_TRUE(plat_texture_lock(texture, 0, &locked));
        const u8* row = static_cast<const u8*>(locked.bits) + 5 * locked.pitch;
        // At two bytes a pixel, column 7 is bytes 14 and 15. Each channel keeps its top four bits,
        // so alpha 128 becomes 8 and white becomes 0xFFF, giving 0x8FFF. Column 6 stays zero.
        if (format == PLAT_FMT_A4R4G4B4) {
            EXPECT_EQ(row[14] | row[15] << 8, 0x8FFF);
            EXPECT_EQ(row[12] | row[13] << 8, 0);
        } else {
            // At four bytes a pixel, column 7 starts at byte 28, and its bytes equal the page's.
            EXPECT_EQ(0, std::memcmp(row + 28, pixel, 4));
        }
        plat_texture_unlock(texture, 0);
        plat_texture_release(texture);
    }
    gfx_release_direct3d();
}

// With no font.bin in the game folder, creating the glyph textures prints the could-not-read line,
// unless font pages built earlier are still held in memory.
TEST(GlyphTextures, MissingFontCacheIsReportedAndKeptPagesServeInstead) {
    headless_configure(HeadlessConfig{});
    headless_configure_device(HeadlessDeviceConfig{});
    ASSERT_EQ(gfx_init_direct3d(), 0);
    const std::string folder = fresh_temp_folder("vt_no_font").string();
    plat_set_game_folder(folder);
    if (txt_font_pages_in_memory() != nullptr) {
        // Pages an earlier test's build kept in memory would stand in for the
        // missing file: a build that writes the file forgets them.
        txt_font_cache_thread();
        std::filesystem::remove(folder + "/font.bin");
    }
    testing::internal::CaptureStdout();
    txt_create_glyph_textures();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ファイルが読み込めません");
    gfx_release_picture_textures();
    // A folder where font.bin cannot be written: the text comes from the pages kept in memory.
    plat_set_game_folder(folder + "/not/there");
    // The build cannot write font.bin under a folder that does not exist, so it keeps its pages in
    // memory. The textures below are then made from those pages, with no message.
    txt_font_cache_thread();
    testing::internal::CaptureStdout();
    txt_create_glyph_textures();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(g_glyph_textures[2], nullptr);
    PlatLockedRect locked;
    ASSERT_TRUE(plat_texture_lock(g_glyph_textures[2], 0, &locked));  // "あ" is glyph 283: page 2, cell 83
    int coverage = 0;
    // Sums the top four bits of each pixel's high byte over the 24-by-24 cell at x 72, y 192. In
    // the A4R4G4B4 layout checked above these bits are the alpha, so any drawn stroke makes the
    // sum positive.
    for (int y = 192; y < 216; ++y)
        for (int x = 72; x < 96; ++x) coverage += static_cast<const u8*>(locked.bits)[y * locked.pitch + x * 2 + 1] >> 4;
    plat_texture_unlock(g_glyph_textures[2], 0);
    EXPECT_GT(coverage, 0);
    // A build into the writable folder again writes font.bin, so later tests do not find pages
    // kept in memory.
    plat_set_game_folder(folder);
    txt_font_cache_thread();  // forgets the pages again
    plat_set_game_folder("");
    gfx_release_picture_textures();
    gfx_release_direct3d();
}
