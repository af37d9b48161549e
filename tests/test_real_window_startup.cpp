// The real program while it starts: the display lost and an end signal before
// start-up is over, under an X server of the test's own (Xvfb).
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

// With no sound device the start-up stops at its sound message box ("DirectSound",
// then the question whether to go on without sound) until it is answered.
const std::vector<std::string> kNoSoundDevice = {"SDL_AUDIODRIVER=no-such-driver"};

class RealWindowStartup : public XvfbSession {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(start_session("veltrane_real_window_startup"));
        if (IsSkipped()) return;
        content_ = copy_demo_content(folder_);
    }

    fs::path system_file() const { return content_ / "save" / "save00.bin"; }

    std::vector<char> read_file(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // A system file of a player who has played: read marks, the title's second
    // page opened (system variable 1), quieter music, the movie mode 1.
    std::vector<char> played_system_file() const {
        ConfigRecord config{};
        config.windowed = 1;
        config.movie_mode = 1;
        config.last_save_slot = 3;
        SystemRecord record{};
        record.text_delay = 2;
        record.auto_wait = 1;
        record.mark_chosen = record.mark_read = record.stop_at_unread = record.effects_on = 1;
        record.window_alpha = record.page_alpha = 130;
        record.bgm_volume = 90;
        record.se_volume = record.voice_volume = 127;
        record.bgm_on = record.se_on = record.voice_on = 1;
        std::memset(record.message_seen, 0xFF, 200);
        record.system_vars[1] = 1;
        record.bgm_step = 2;
        record.se_step = record.voice_step = 4;
        std::vector<char> bytes(kSystemFileBytes);
        std::memcpy(bytes.data(), &config, sizeof config);
        std::memcpy(bytes.data() + sizeof config, &record, sizeof record);
        return bytes;
    }

    // Starts the player with no sound device and kills the X server once the
    // main window exists, while the start-up has not got past its sound box.
    void start_and_lose_the_server_at_its_window(pid_t& player) {
        player = start_program(VT_PLAYER_EXE, content_, kNoSoundDevice);
        ASSERT_GT(player, 0);
        ASSERT_TRUE(eventually([&] { return find_window(display_, "Veltrane").has_value(); }, std::chrono::seconds(30)))
            << "the main window";
        ASSERT_NO_FATAL_FAILURE(kill_xvfb());
    }

    // The text of the player's open box with this caption: each box is a
    // process of the player's own, told its texts through its environment.
    static std::string open_box_text(pid_t player, const std::string& caption) {
        for (pid_t box : descendants(player)) {
            std::ifstream in("/proc/" + std::to_string(box) + "/environ", std::ios::binary);
            std::string entry, text;
            bool captioned = false;
            while (std::getline(in, entry, '\0')) {
                if (entry == "VELTRANE_BOX_CAPTION=" + caption) captioned = true;
                if (entry.rfind("VELTRANE_BOX_TEXT=", 0) == 0) text = entry.substr(std::strlen("VELTRANE_BOX_TEXT="));
            }
            if (captioned) return text;
        }
        return "";
    }

    // How often the programs started so far have printed text.
    size_t times_logged(const std::string& text) const {
        const std::string log = player_log();
        size_t count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
        return count;
    }

    fs::path content_;
};

// The X server is killed once the main window exists (start-up step 6) and the
// start-up has not got past its sound box. The program says it lost the display
// and ends with 1; the system file is the one it found: a played one is kept
// byte for byte, and a first run writes none, or (once the game thread has set
// the defaults) the defaults, never a zero record that the next start would
// take over the defaults.
TEST_F(RealWindowStartup, LostDisplayBeforeTheGameRunsKeepsTheSystemFile) {
    for (bool played_before : {true, false}) {
        SCOPED_TRACE(played_before ? "a played system file" : "a first run");
        if (played_before) {
            fs::create_directories(system_file().parent_path());
            std::vector<char> bytes = played_system_file();
            std::ofstream(system_file(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        } else {
            std::error_code ignored;
            fs::remove_all(content_ / "save", ignored);
        }
        const std::vector<char> before = played_before ? read_file(system_file()) : std::vector<char>();
        pid_t player = -1;
        ASSERT_NO_FATAL_FAILURE(start_and_lose_the_server_at_its_window(player));
        EXPECT_EQ(wait_player(player, std::chrono::seconds(20)), std::optional<int>(1));
        EXPECT_NE(player_log().find("display connection was lost"), std::string::npos) << player_log();
        if (played_before) {
            EXPECT_EQ(read_file(system_file()), before) << "the played system file changed";
        } else if (fs::exists(system_file())) {
            // Only a game thread that had set the defaults may have written it.
            EXPECT_EQ(read_file(system_file()), default_system_file()) << "a first run's system file is not the defaults";
        }
        ASSERT_NO_FATAL_FAILURE(start_xvfb());  // a new server for the next case
    }
}

// The X server goes while the start-up's sound box is still to come, and
// another server takes the display's number at once (as another session may):
// the program ends with 1 for its lost display, and no box of its opens on the
// server that is not its own. The display's number is a free one far above
// those that servers choosing the lowest free one take, so that only the
// test's next server comes to it (the lock file the killed server leaves keeps
// other runs of this test away).
TEST_F(RealWindowStartup, ABoxOfALostDisplayNeverOpensOnTheNextServer) {
    // Whether a server on display_ runs and answers; false at once when it
    // ended, as it does when another server took the number first.
    auto start_server_on = [&](const std::string& log) {
        xvfb_ = spawn({"Xvfb", display_, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"}, {}, "",
                      (folder_ / log).string());
        return xvfb_ > 0 && eventually([&] { return own_server_answering() || wait_exit(xvfb_, std::chrono::milliseconds(0)); },
                                       std::chrono::seconds(20)) &&
               own_server_answering();
    };
    kill(xvfb_, SIGTERM);
    wait_exit(xvfb_, std::chrono::seconds(10));
    // Another run may take a number between its look and the start: then the next one.
    bool started = false;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        const std::string number = free_display_number();
        ASSERT_FALSE(number.empty()) << "no free display number";
        display_ = ":" + number;
        started = start_server_on("first_xvfb.log");
        if (!started && wait_exit(xvfb_, std::chrono::milliseconds(0)) == std::nullopt) break;  // runs but never answers
    }
    ASSERT_TRUE(started) << "a server on " << display_;
    pid_t player = -1;
    ASSERT_NO_FATAL_FAILURE(start_and_lose_the_server_at_its_window(player));
    ASSERT_TRUE(start_server_on("next_xvfb.log")) << "the next server on " << display_;
    EXPECT_EQ(wait_player(player, std::chrono::seconds(20)), std::optional<int>(1)) << player_log();
    EXPECT_NE(player_log().find("display connection was lost"), std::string::npos) << player_log();
    EXPECT_FALSE(eventually([&] { return find_window(display_, "DirectSound").has_value(); }, std::chrono::seconds(3)))
        << "a box of the program that lost its display, on the next server";
}

// No default sound device (SDL's disk driver, whose file would be in a folder
// that is not there): the first box is the one for the device that cannot be
// had, one line beside it says so with SDL's reason, and the answer to the
// question that follows holds: OK plays on without sound, Cancel ends the
// program with 1.
TEST_F(RealWindowStartup, NoDefaultSoundDeviceShowsItsBoxAndTheAnswerHolds) {
    const std::vector<std::string> no_default_device = {
        "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (folder_ / "no_such_folder" / "out.raw").string()};
    const std::string line = "veltrane: no sound: cannot open the default sound device (SDL audio driver disk): ";
    for (bool go_on : {true, false}) {
        SCOPED_TRACE(go_on ? "OK" : "Cancel");
        const size_t lines_before = times_logged(line);
        pid_t player = start_program(VT_PLAYER_EXE, content_, no_default_device);
        ASSERT_GT(player, 0);
        ASSERT_TRUE(eventually([&] { return find_window(display_, "DirectSound").has_value(); }, std::chrono::seconds(30)))
            << "the device's box\n" << player_log();
        EXPECT_EQ(open_box_text(player, "DirectSound"), "Not Create DirectSound Object 1");
        EXPECT_EQ(times_logged(line), lines_before + 1) << player_log();
        ASSERT_NO_FATAL_FAILURE(key(window_id("DirectSound"), "Return"));
        ASSERT_TRUE(eventually([&] { return find_window(display_, "Sound").has_value(); }, std::chrono::seconds(30)))
            << "the question";
        EXPECT_EQ(open_box_text(player, "Sound").rfind("Not Init Sound!\n", 0), 0u);
        ASSERT_NO_FATAL_FAILURE(key(window_id("Sound"), go_on ? "Return" : "Escape"));
        if (!go_on) {
            EXPECT_EQ(wait_player(player, std::chrono::seconds(20)), std::optional<int>(1)) << player_log();
            continue;
        }
        EXPECT_TRUE(eventually([&] {
            std::optional<Screenshot> shot = screenshot(display_, folder_ / "game.xwd");
            return shot && centred_client_area_lit(*shot);
        }, std::chrono::seconds(30))) << "the game's frames in the window";
        ASSERT_EQ(kill(player, SIGTERM), 0);
        EXPECT_EQ(wait_player(player, std::chrono::seconds(20)), std::optional<int>(0)) << player_log();
    }
}

// Whether every pixel of the rectangle that lies outside the one to leave out
// is black (the main window before its first frame).
bool black_outside(const Screenshot& shot, const TopWindow& area, const TopWindow& left_out) {
    for (int y = std::max(area.y, 0); y < std::min(area.y + area.height, shot.height); ++y)
        for (int x = std::max(area.x, 0); x < std::min(area.x + area.width, shot.width); ++x) {
            const bool inside_left_out = x >= left_out.x && x < left_out.x + left_out.width && y >= left_out.y &&
                                         y < left_out.y + left_out.height;
            if (!inside_left_out && (shot.pixels[static_cast<size_t>(y) * shot.width + x] & 0xFFFFFFu) != 0) return false;
        }
    return true;
}

// With no sound device the first box ("DirectSound") is gone from the screen
// when the second ("Sound", a narrower one) is shown: the main window under it
// is drawn again, with nothing of the first box's text left at the second's
// sides.
TEST_F(RealWindowStartup, TheFirstSoundBoxIsGoneFromTheScreenWhenTheSecondShows) {
    pid_t player = start_program(VT_PLAYER_EXE, content_, kNoSoundDevice);
    ASSERT_GT(player, 0);
    std::optional<TopWindow> first;
    ASSERT_TRUE(eventually([&] { return (first = shown_window("DirectSound")).has_value(); }, std::chrono::seconds(30)))
        << "the device's box\n" << player_log();
    // The box is drawn once it is shown: its text is on the screen before it is answered.
    ASSERT_TRUE(eventually([&] {
        std::optional<Screenshot> shot = screenshot(display_, folder_ / "first.xwd");
        return shot && !black_outside(*shot, *first, TopWindow{});
    }, std::chrono::seconds(30))) << "the first box was never drawn";
    ASSERT_NO_FATAL_FAILURE(key(first->id, "Return"));
    std::optional<TopWindow> second;
    ASSERT_TRUE(eventually([&] { return (second = shown_window("Sound")).has_value(); }, std::chrono::seconds(30)))
        << "the question";
    EXPECT_TRUE(eventually([&] {
        std::optional<Screenshot> shot = screenshot(display_, folder_ / "second.xwd");
        return shot && black_outside(*shot, *first, *second);
    }, std::chrono::seconds(30))) << "pieces of the first box (" << first->width << "x" << first->height << "+" << first->x
                                  << "+" << first->y << ") stay on the screen beside the second (" << second->width << "x"
                                  << second->height << "+" << second->x << "+" << second->y << ")";
    ASSERT_EQ(kill(player, SIGTERM), 0);
    EXPECT_EQ(wait_player(player, std::chrono::seconds(20)), std::optional<int>(0)) << player_log();
}

// SIGTERM while the program starts ends it in order, with 0, as at any later
// moment: at the very beginning (its single-instance lock just taken) and with
// a start-up message box open (which closes with the program).
TEST_F(RealWindowStartup, EndSignalDuringStartUpEndsInOrderWithZero) {
    const fs::path lock = folder_ / "instance" / ("Veltrane-" + std::to_string(getuid()) + ".lock");
    struct Moment {
        const char* name;
        std::vector<std::string> env;
    };
    const Moment moments[] = {{"at the start", {}}, {"with the sound box open", kNoSoundDevice}};
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        fs::remove(lock);
        pid_t player = start_program(VT_PLAYER_EXE, content_, m.env);
        ASSERT_GT(player, 0);
        if (m.env.empty()) {
            ASSERT_TRUE(eventually([&] { return fs::exists(lock); }, std::chrono::seconds(30))) << "the lock";
        } else {
            ASSERT_TRUE(eventually([&] { return find_window(display_, "DirectSound").has_value(); },
                                   std::chrono::seconds(30)))
                << "the start-up box";
        }
        ASSERT_EQ(kill(player, SIGTERM), 0);
        EXPECT_EQ(wait_player(player, std::chrono::seconds(20)), std::optional<int>(0)) << player_log();
        EXPECT_FALSE(find_window(display_, "DirectSound").has_value()) << "the box went with the program";
        EXPECT_FALSE(find_window(display_, "Sound").has_value());
        EXPECT_EQ(player_log().find("terminate called"), std::string::npos) << player_log();
    }
}

}  // namespace
