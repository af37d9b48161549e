// Whole frames: the demo logo fading in, and a laid-out message over its shadow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "input/inp_keys.h"
#include "gfx/gfx_device.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_render.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_glyph_cache.h"
#include "gfx/txt_layout.h"
#include "plat_file.h"
#include "testing/plat_headless.h"
#include "testing/plat_headless_device.h"
#include "plat_text.h"
#include "script/vm_game_state.h"
#include "support/run_process.h"
#include "support/temp_folder.h"
#include "vt_demo_pictures.h"
#include "vt_picture.h"

namespace {

// The level (0-255) a frame pixel shows of the picture pixel, from its brightest channel.
int level_of(const u8* frame, const u8* picture) {
    // Picks the picture's brightest channel, with ties going to the earlier one. The level is
    // frame/picture scaled to 255, and the max with 1 avoids dividing by zero on black. For
    // example, a picture value of 240 with a frame value of 120 gives level 127.
    int c = picture[0] >= picture[1] && picture[0] >= picture[2] ? 0 : picture[1] >= picture[2] ? 1 : 2;
    return frame[c] * 255 / std::max<int>(picture[c], 1);
}

}  // namespace

// Runs the headless executable as a separate process for 60 frames on a copy of the demo content,
// dumping frames 5 and 20 as PNG files.
TEST(Frames, DemoLogoFadesInFromBlack) {
    std::filesystem::path folder_path = fresh_temp_folder("vt_logo_frames");
    std::string folder = folder_path.string();
    std::string early = folder + "/early.png", mid = folder + "/mid.png";
    ProcessResult run = run_process(shell_quote(VT_HEADLESS_EXE) + " --frames 60 --dump-frame 5:" + shell_quote(early) +
                                        " --dump-frame 20:" + shell_quote(mid) + " " +
                                        shell_quote(copy_demo_content(folder_path).string()),
                                    true);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    vt_tools::RgbaImage logo = vt_tools::demo_logo_image(), a, b;
    std::string error;
    ASSERT_TRUE(vt_tools::read_png(early, a, error)) << error;
    ASSERT_TRUE(vt_tools::read_png(mid, b, error)) << error;
    ASSERT_EQ(b.width, 640);
    ASSERT_EQ(b.height, 480);
    // The ring of the logo (240, 200, 90) at (320, 115) tells the level of the ramp.
    const size_t ring = (115 * 640 + 320) * 4;
    int level_early = level_of(&a.rgba[ring], &logo.rgba[ring]);
    int level_mid = level_of(&b.rgba[ring], &logo.rgba[ring]);
    EXPECT_GT(level_mid, level_early);
    EXPECT_GT(level_mid, 0);
    EXPECT_LT(level_mid, 255) << "frame 20 is inside the 500 ms ramp";
    // Every pixel is the logo's own colour at that level.
    int worst = 0;
    // Each channel of frame 20 must equal the logo's channel scaled by the ring's level, within 3
    // for rounding.
    for (size_t i = 0; i < b.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(b.rgba[i + static_cast<size_t>(c)] - logo.rgba[i + static_cast<size_t>(c)] * level_mid / 255));
    EXPECT_LE(worst, 3);
}

TEST(Frames, MessageGlyphsOverTheirShadow) {
    const std::string folder = fresh_temp_folder("vt_message_frame").string();
    plat_set_game_folder(folder);
    txt_font_cache_thread();
    headless_configure(HeadlessConfig{});
    headless_configure_device(HeadlessDeviceConfig{});
    // This test runs in-process. The glyph textures must exist before a message is laid out.
    ASSERT_EQ(gfx_init_direct3d(), 0);
    txt_create_glyph_textures();
    gfx_clear_all_sprites();
    g_game_state = GameState{};
    // A mid-grey box behind the text, so the black shadow shows.
    gfx_set_sprite(kSpriteBackground, 0, 0, 640, 480, 0, 0, 0);
    gfx_make_fill_sprite(kSpriteBackground);
    gfx_set_sprite_argb(kSpriteBackground, 255, 128, 128, 128);
    std::string text;
    // The layout takes Shift-JIS bytes, so the UTF-8 text is converted first.
    ASSERT_TRUE(plat_utf8_to_sjis("あ", text));
    txt_layout_message(text.data(), static_cast<int>(text.size()), 28, 338, 546, kTextWhite, 0);
    gfx_render_frame();
    const u32* frame = plat_device_back_buffer(g_device);
    ASSERT_NE(frame, nullptr);
    int white = 0, black = 0, grey = 0;
    // Scans the 26x26 square at the layout origin, (28, 338).
    for (int y = 338; y < 338 + 26; ++y)
        for (int x = 28; x < 28 + 26; ++x) {
            u32 p = frame[y * 640 + x] & 0xFFFFFF;
            white += p == 0xFFFFFF;
            black += p == 0x000000;
            grey += p == 0x808080;
        }
    EXPECT_GT(white, 20) << "the glyph";
    EXPECT_GT(black, 5) << "its shadow at +2, +2";
    EXPECT_GT(grey, 100) << "the box around it";
    // The shadow lies below and right of the glyph: the bottom-right-most dark pixel is past the last white one.
    int last_white = 0, last_black = 0;
    for (int y = 338; y < 338 + 26; ++y)
        for (int x = 28; x < 28 + 26; ++x) {
            u32 p = frame[y * 640 + x] & 0xFFFFFF;
            if (p == 0xFFFFFF) last_white = std::max(last_white, x + y);
            if (p == 0x000000) last_black = std::max(last_black, x + y);
        }
    // The shadow is drawn 2 right and 2 down, so its largest x + y exceeds the glyph's by 4.
    EXPECT_EQ(last_black, last_white + 4);
    // Puts back sprites, game state, textures, the device and the game folder, since these are
    // globals that later tests share.
    gfx_clear_all_sprites();
    g_game_state = GameState{};
    gfx_release_picture_textures();
    gfx_release_direct3d();
    plat_set_game_folder("");
}
