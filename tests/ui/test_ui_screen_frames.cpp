// Golden frames of the title (both pages), a gallery page and its viewer, the
// music room and a full-screen text page: the headless runner plays a fixture
// game through them and the dumped frames are pinned by a checksum.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_system_file.h"
#include "plat_file.h"
#include "support/run_process.h"
#include "ui/ui_screen_fixture.h"
#include "vt_asm.h"
#include "vt_picture.h"

namespace {

namespace fs = std::filesystem;

// FNV-1a over the RGB bytes of a dumped frame.
u64 frame_checksum(const vt_tools::RgbaImage& image) {
    u64 h = 1469598103934665603ull;
    for (size_t i = 0; i < image.rgba.size(); ++i) {
        if (i % 4 == 3) continue;
        h = (h ^ image.rgba[i]) * 1099511628211ull;
    }
    return h;
}

// The screen content, a one-page story, and a system file that has seen
// gallery entries 0, 1 and 22 and opened title page 1.
fs::path make_game_folder() {
    const fs::path dir = fresh_temp_folder("vt_screen_frames");
    fs::copy(vt_screens::screen_content_folder(), dir, fs::copy_options::recursive);
    std::vector<u8> script;
    std::string error;
    EXPECT_TRUE(vt_assemble("fs_begin\nfs_page\nmsg 1 \"全画面の頁です。\"\nfs_newline\n"
                            "fs_center_on\nmsg 2 \"中央の行\"\nfs_wait\nfs_end\nend\n",
                            script, error))
        << error;
    vt_screens::write_bytes(dir / "data" / "TAK" / "TAK00001.BIN", script);
    const ConfigRecord config = g_config_record;
    const SystemRecord system = g_system_record;
    // A first start's record, whatever an earlier test left in it (read marks
    // among them, which colour the page's lines).
    app_reset_settings();
    std::memset(&g_system_record, 0, sizeof g_system_record);
    app_apply_system_defaults();
    for (int entry : {0, 1, 22}) app_set_seen_bit(g_system_record.gallery_seen, kGallerySeenBits, entry);
    g_system_record.system_vars[1] = 1;
    plat_set_game_folder(dir.string());
    EXPECT_EQ(app_write_system_file(), 0);
    plat_set_game_folder("");
    g_config_record = config;
    g_system_record = system;
    return dir;
}

std::string press(int frame, const char* key) {
    return std::to_string(frame) + " key down " + key + "\n" + std::to_string(frame + 1) + " key up " + key + "\n";
}

TEST(ScreenFrames, TitleGalleryViewerMusicRoomAndAFullScreenPage) {
    fs::path dir = make_game_folder();
    const std::string journal =
        "590 move 300 350\n" + press(610, "UP") + press(620, "RETURN") +           // title page 0, then page 1
        press(650, "UP") + press(660, "UP") + press(670, "RETURN") +               // the gallery
        "800 move 221 130\n" + press(840, "RETURN") +                              // entry 1 hovered, then viewed
        press(930, "ESCAPE") + press(1010, "ESCAPE") +                             // back to the title
        press(1120, "DOWN") + press(1140, "DOWN") + press(1160, "RETURN") +        // the music room
        press(1270, "DOWN") + press(1310, "ESCAPE") +                              // track 1, then back
        press(1420, "ESCAPE") + press(1440, "UP") + press(1460, "RETURN");         // page 0, new game
    std::ofstream(dir / "journal.txt") << journal;
    struct Golden {
        int frame;
        const char* what;
        u64 checksum;
    } goldens[] = {
        {600, "title page 0", 0x1279200ed27fcec4ull},
        {640, "title page 1", 0xbfef873c6f556d84ull},
        {830, "gallery page", 0xff148d2fce4a4255ull},
        {920, "viewer", 0x65436e0e0707cc83ull},
        {1300, "music room", 0x9519662e61132737ull},
        {1600, "full-screen page", 0xe7cb64a399771e89ull},
    };
    std::string dumps;
    for (const Golden& g : goldens)
        dumps += " --dump-frame " + std::to_string(g.frame) + ":" + shell_quote((dir / (std::to_string(g.frame) + ".png")).string());
    ProcessResult run = run_process(shell_quote(VT_HEADLESS_EXE) + " --frames 1650 --journal " +
                                        shell_quote((dir / "journal.txt").string()) + dumps + " " +
                                        shell_quote(dir.string()),
                                    true);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.output.find("VIS ERROR"), std::string::npos) << run.output;
    for (const Golden& g : goldens) {
        vt_tools::RgbaImage image;
        std::string error;
        ASSERT_TRUE(vt_tools::read_png((dir / (std::to_string(g.frame) + ".png")).string(), image, error)) << error;
        EXPECT_EQ(frame_checksum(image), g.checksum) << g.what << " (frame " << g.frame << "): 0x" << std::hex
                                                      << frame_checksum(image);
    }
}

}  // namespace
