// The real program in a real window: an X server without a screen (Xvfb),
// keys sent with xdotool, the window read back with xwininfo and xwd.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/app_system_file.h"
#include "support/default_system_file.h"
#include "support/real_window.h"
#include "support/temp_folder.h"

namespace {

using namespace real_window;

// The demo's opening logo at full strength in the 640x480 client area at
// (x0, y0): a dark gradient covering the frame, a gold ring around (320, 220)
// with radii 90 to 110, a dark inside, and a gold bar at rows 370-377.
bool logo_shown(const Screenshot& s, int x0, int y0) {
    long lit = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            uint32_t v = s.at(x0 + x, y0 + y);
            lit += channel(v, 16) + channel(v, 8) + channel(v, 0) > 30;
        }
    if (lit * 4 < 640L * 480 * 3) return false;  // at least three quarters not black
    const int gold[][2] = {{320, 120}, {320, 320}, {220, 220}, {420, 220}, {320, 374}, {180, 373}};
    for (const auto& p : gold)
        if (!near_colour(s.at(x0 + p[0], y0 + p[1]), 240, 200, 90, 24)) return false;
    return near_colour(s.at(x0 + 300, y0 + 240), 10, 14, 40, 24);  // inside the ring
}

class RealWindow : public XvfbSession {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(start_session("veltrane_real_window"));
        if (IsSkipped()) return;
        content_ = copy_demo_content(folder_);
    }

    pid_t start_player() { return start_program(VT_PLAYER_EXE, content_); }

    // The 640x480 client area of the centred window now, or nothing.
    std::optional<std::vector<uint32_t>> client_area() {
        std::optional<Screenshot> shot = screenshot(display_, folder_ / "client.xwd");
        if (!shot) return std::nullopt;
        std::vector<uint32_t> area;
        for (int y = 144; y < 144 + 480; ++y)
            for (int x = 192; x < 192 + 640; ++x) area.push_back(shot->at(x, y));
        return area;
    }

    bool pointer_to(int x, int y) {
        return std::system((x_tools(display_) + "xdotool mousemove --sync " + std::to_string(192 + x) + " " +
                            std::to_string(144 + y)).c_str()) == 0;
    }

    // The game still draws frames: with the pointer taken away and onto the
    // title's "new game", the window's frame changes (the item lit; the opening
    // pictures, which take no pointer, change by themselves until the title
    // is up). The window alone repaints only what the game last presented, so
    // a new frame is the game's.
    bool game_goes_on() {
        return eventually(
            [&] {
                if (!pointer_to(600, 20)) return false;
                std::optional<std::vector<uint32_t>> away = client_area();
                if (!away || !pointer_to(230, 355)) return false;
                return eventually(
                    [&] {
                        std::optional<std::vector<uint32_t>> now = client_area();
                        return now && *now != *away;
                    },
                    std::chrono::seconds(3));
            },
            std::chrono::seconds(60));
    }

    fs::path content_;
};

TEST_F(RealWindow, OpensTogglesFullScreenKeepsOneCopyAndQuitsOnConfirmation) {
    std::optional<Screenshot> desktop = screenshot(display_, folder_ / "desktop.xwd");
    ASSERT_TRUE(desktop.has_value());
    ASSERT_FALSE(painted_over(*desktop, *desktop, 0, 0, 1024, 768));
    pid_t first = start_player();
    ASSERT_GT(first, 0);

    // The opening logo fades in over half a second and holds for 180 frames
    // (3 s or more): screenshots from the start on are retried until one inside
    // the hold shows it at full strength, 1:1 in the client area of the centred
    // window (fade frames are too dim).
    std::optional<Screenshot> shot;
    EXPECT_TRUE(eventually(
        [&] {
            confirm_game_boxes();
            shot = screenshot(display_, folder_ / "logo.xwd");
            return shot && logo_shown(*shot, 192, 144);
        },
        std::chrono::seconds(30)))
        << "the opening logo in the window; ring top " << (shot ? hex(shot->at(192 + 320, 144 + 120)) : "none")
        << ", bar " << (shot ? hex(shot->at(192 + 320, 144 + 374)) : "none") << ", corner "
        << (shot ? hex(shot->at(192 + 5, 144 + 5)) : "none") << "; the window: " << geometry_text();
    ASSERT_TRUE(window_settles(640, 480, 192, 144)) << "a centred 640x480 window titled Veltrane";
    std::string window = window_id("Veltrane");
    ASSERT_FALSE(window.empty());

    // The window shows the game's frame; the desktop around it stays.
    ASSERT_TRUE(eventually([&] {
        confirm_game_boxes();
        shot = screenshot(display_, folder_ / "windowed.xwd");
        return shot && painted_over(*shot, *desktop, 192, 144, 640, 480);
    })) << "the window shows the frame";
    EXPECT_FALSE(painted_over(*shot, *desktop, 0, 0, 1024, 144)) << "the desktop above the window";

    key(window, "alt+Return");
    ASSERT_TRUE(window_settles(1024, 768, 0, 0)) << "Alt+Enter: full screen";
    ASSERT_TRUE(eventually([&] {
        confirm_game_boxes();
        shot = screenshot(display_, folder_ / "fullscreen.xwd");
        return shot && painted_over(*shot, *desktop, 0, 0, 1024, 768) &&
               painted_over(*shot, *desktop, 0, 0, 1024, 144);
    })) << "the frame scaled to the screen covers the desktop; the window now: " << geometry_text();
    key(window, "alt+Return");
    ASSERT_TRUE(window_settles(640, 480, 192, 144)) << "Alt+Enter again: the window";

    // A second start asks the first to come forward and ends with 1.
    pid_t second = start_player();
    ASSERT_GT(second, 0);
    EXPECT_EQ(wait_player(second, std::chrono::seconds(20)), std::optional<int>(1));
    EXPECT_FALSE(wait_player(first, std::chrono::milliseconds(0)).has_value()) << "the first one keeps running";
    {
        std::ifstream in(folder_ / "player.log");
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string line = "veltrane: another copy is running; it was brought to the front\n";
        size_t at = log.find(line);
        EXPECT_NE(at, std::string::npos) << "the second start says why it ends:\n" << log;
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "once:\n" << log;
    }

    // Closing asks first; Escape is Cancel and the game goes on.
    key(window, "alt+F4");
    std::optional<TopWindow> box;
    ASSERT_TRUE(eventually([&] {
        confirm_game_boxes();
        return (box = find_window(display_, "確認")).has_value();
    })) << "the quit prompt";
    key(box->id, "Escape");
    ASSERT_TRUE(eventually([&] { return !find_window(display_, "確認").has_value(); }));
    EXPECT_TRUE(game_goes_on()) << "Cancel goes on: the window's frame follows the pointer";
    EXPECT_FALSE(wait_player(first, std::chrono::milliseconds(0)).has_value()) << "Cancel goes on";

    key(window, "alt+F4");
    ASSERT_TRUE(eventually([&] {
        confirm_game_boxes();
        return (box = find_window(display_, "確認")).has_value();
    }));
    key(box->id, "Return");
    // A box of missing content may still stand in the game thread's way out.
    std::optional<int> code;
    EXPECT_TRUE(eventually(
        [&] {
            confirm_game_boxes();
            return (code = wait_player(first, std::chrono::milliseconds(100))).has_value();
        },
        std::chrono::seconds(20)));
    EXPECT_EQ(code, std::optional<int>(0)) << "OK ends the program";
}

// A player killed while its quit prompt is open takes the box with it: no box
// stays on the screen (nor, still starting, opens later on another X server
// that has taken the display's number).
TEST_F(RealWindow, ABoxGoesWithAPlayerKilledWhileItIsOpen) {
    pid_t player = start_player();
    ASSERT_GT(player, 0);
    ASSERT_TRUE(window_settles(640, 480, 192, 144)) << "the window";
    key(window_id("Veltrane"), "alt+F4");
    ASSERT_TRUE(eventually([&] {
        confirm_game_boxes();
        return find_window(display_, "確認").has_value();
    })) << "the quit prompt";
    ASSERT_EQ(kill(player, SIGKILL), 0);
    EXPECT_EQ(wait_player(player, std::chrono::seconds(10)), std::optional<int>(128 + SIGKILL));
    EXPECT_TRUE(eventually([&] { return !find_window(display_, "確認").has_value(); })) << "the box went with the player";
}

// The scene program draws filled textures, a fill box and a laid-out message
// through the game's frame render; the window shows them pixel for pixel.
TEST_F(RealWindow, SceneProgramShowsSpritesBlendingAndText) {
    std::optional<Screenshot> desktop = screenshot(display_, folder_ / "desktop.xwd");
    ASSERT_TRUE(desktop.has_value());
    fs::create_directories(folder_ / "scene");
    pid_t scene = start_program(VT_SCENE_WINDOW_EXE, folder_ / "scene");
    ASSERT_GT(scene, 0);
    ASSERT_TRUE(window_settles(640, 480, 192, 144)) << "the scene's window";
    std::string window = window_id("Veltrane");
    ASSERT_FALSE(window.empty());

    struct Probe {
        int x, y, r, g, b;
        const char* what;
    };
    const Probe probes[] = {
        {10, 10, 255, 0, 0, "red texture alone"},
        {127, 127, 255, 0, 0, "red, just outside the green sprite"},
        {200, 200, 127, 128, 0, "green at alpha 128 over red"},
        {255, 255, 127, 128, 0, "last blended pixel"},
        {300, 300, 0, 128, 0, "green at alpha 128 over black"},
        {383, 383, 0, 128, 0, "last green pixel"},
        {384, 200, 0, 0, 0, "right of the green sprite"},
        {500, 90, 0, 0, 255, "blue fill box"},
        {439, 90, 0, 0, 0, "left of the fill box"},
        {600, 300, 0, 0, 0, "cleared background"},
    };
    // The glyph cache builds first (a few seconds) and the glyphs fade in: wait
    // for the frame (the desktop's weave gone) with the text in it.
    std::optional<Screenshot> shot;
    auto white_text = [&] {
        long white = 0;
        for (int y = 395; y < 440; ++y)
            for (int x = 30; x < 620; ++x) white += near_colour(shot->at(192 + x, 144 + y), 255, 255, 255, 40);
        return white;
    };
    ASSERT_TRUE(eventually(
        [&] {
            shot = screenshot(display_, folder_ / "scene.xwd");
            return shot && painted_over(*shot, *desktop, 192, 144, 640, 480) && white_text() > 200;
        },
        std::chrono::seconds(60)))
        << "white text in the message area";
    for (const Probe& p : probes) {
        uint32_t v = shot->at(192 + p.x, 144 + p.y);
        EXPECT_TRUE(near_colour(v, p.r, p.g, p.b, 2)) << p.what << " at " << p.x << "," << p.y << ": " << hex(v);
    }
    // Outside the message lines there is no text.
    long stray = 0;
    for (int y = 300; y < 390; ++y)
        for (int x = 400; x < 640; ++x) stray += shot->at(192 + x, 144 + y) != 0;
    EXPECT_EQ(stray, 0);

    key(window, "alt+F4");
    std::optional<TopWindow> box;
    ASSERT_TRUE(eventually([&] { return (box = find_window(display_, "確認")).has_value(); })) << "the quit prompt";
    key(box->id, "Return");
    EXPECT_EQ(wait_player(scene, std::chrono::seconds(20)), std::optional<int>(0)) << "closing ends the program";
}

// With no display to open the player says so and ends with 1, instead of
// running on unseen under a window system that shows nothing.
TEST(RealWindowNoDisplay, PlayerSaysSoAndEndsWithOne) {
    const fs::path folder = fresh_temp_folder("veltrane_no_display");
    const fs::path content = copy_demo_content(folder);
    pid_t player = spawn({VT_PLAYER_EXE},
                         {"DISPLAY=", "SDL_AUDIODRIVER=dummy", "VELTRANE_INSTANCE_DIR=" + folder.string(),
                          "ASAN_OPTIONS=detect_leaks=0"},
                         content.string(), (folder / "player.log").string());
    ASSERT_GT(player, 0);
    std::optional<int> code = wait_exit(player, std::chrono::seconds(30));
    if (!code) {
        kill(player, SIGKILL);
        wait_exit(player, std::chrono::seconds(5));
    }
    std::ifstream in(folder / "player.log");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(code, std::optional<int>(1)) << log;
    EXPECT_NE(log.find("cannot open the display"), std::string::npos) << log;
}

// The system file a first run wrote on its way out from the opening pictures:
// whole (8,074 bytes), windowed, every setting, read mark and system variable
// as a first run has them, and with the window position of the quit (the
// centred window) when asked.
void expect_system_file(const fs::path& content, bool with_position) {
    std::ifstream in(content / "save" / "save00.bin", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), kSystemFileBytes) << "the system file";
    const std::vector<char> defaults = default_system_file();
    ConfigRecord config;
    std::memcpy(&config, bytes.data(), sizeof config);
    EXPECT_EQ(config.windowed, 1);
    const size_t after_position = offsetof(ConfigRecord, window_y) + sizeof config.window_y;
    EXPECT_TRUE(std::equal(bytes.begin() + after_position, bytes.end(), defaults.begin() + after_position))
        << "the settings after the window position are a first run's";
    if (!with_position) return;
    EXPECT_EQ(config.window_x, 192);
    EXPECT_EQ(config.window_y, 144);
}

struct EndCase {
    const char* name;
    bool box_open;  // the quit prompt is open when the end comes
};

class RealWindowEnd : public RealWindow, public ::testing::WithParamInterface<EndCase> {
protected:
    // Starts the player and waits for its window (and the quit prompt when asked).
    pid_t start_and_settle() {
        pid_t player = start_player();
        EXPECT_GT(player, 0);
        EXPECT_TRUE(window_settles(640, 480, 192, 144)) << "the window";
        // The game runs (it has loaded the system file) once its frames come: the
        // opening logo lights the black window within its half-second fade.
        EXPECT_TRUE(eventually([&] {
            std::optional<Screenshot> shot = screenshot(display_, folder_ / "game.xwd");
            return shot && centred_client_area_lit(*shot);
        })) << "the game's frames in the window";
        if (!GetParam().box_open || HasFailure()) return player;
        std::string window = window_id("Veltrane");
        key(window, "alt+F4");
        EXPECT_TRUE(eventually([&] {
            confirm_game_boxes();
            return find_window(display_, "確認").has_value();
        })) << "the quit prompt";
        return player;
    }
};

// SIGTERM, SIGINT and SIGHUP end the program as a confirmed quit does.
TEST_P(RealWindowEnd, EndSignalQuitsInOrderWithoutAsking) {
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        std::error_code ignored;
        fs::remove_all(content_ / "save", ignored);
        pid_t player = start_and_settle();
        ASSERT_FALSE(HasFailure());
        ASSERT_EQ(kill(player, signal_number), 0);
        EXPECT_EQ(wait_player(player, std::chrono::seconds(10)), std::optional<int>(0));
        EXPECT_NO_FATAL_FAILURE(expect_system_file(content_, true));
        EXPECT_FALSE(find_window(display_, "確認").has_value()) << "the box went with the program";
        EXPECT_EQ(player_log().find("terminate called"), std::string::npos) << player_log();
    }
}

// The X server goes away under the running player: one line, exit code 1,
// the system file written, no abort and no hang.
TEST_P(RealWindowEnd, LostDisplayEndsWithOneLineAndExitCodeOne) {
    pid_t player = start_and_settle();
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(kill_xvfb());
    EXPECT_EQ(wait_player(player, std::chrono::seconds(20)), std::optional<int>(1));
    EXPECT_NO_FATAL_FAILURE(expect_system_file(content_, false));
    std::string log = player_log();
    size_t first = log.find("display connection was lost");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("display connection was lost", first + 1), std::string::npos) << "one line only:\n" << log;
    EXPECT_EQ(log.find("terminate called"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Cases, RealWindowEnd,
                         ::testing::Values(EndCase{"NoBox", false}, EndCase{"QuitPromptOpen", true}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
