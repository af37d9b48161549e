// The demo game in the real window against the headless runner: the player is
// driven through the demo with the pointer, clicks and keys (xdotool) to a
// still scene, and the window's 640x480 frame must equal the frame the headless
// runner dumps for the same scene reached on the equivalent input journal.
// The SDL window presents the software frame unscaled (640x480 into a
// 640x480 window, a plain copy), so the comparison allows no difference.
//
// Real input runs in real time, so frame numbers differ between the two runs:
// every step waits for a state both reach and then holds still (the title with
// its item lit, a choice waiting for the pick, a line waiting for a click).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plat_file.h"
#include "support/heard_keys.h"
#include "support/real_window.h"
#include "support/run_process.h"
#include "vt_asm.h"
#include "vt_movie.h"
#include "vt_picture.h"

namespace {

using namespace real_window;

const fs::path kDemoContent = fs::path(VT_BINARY_DIR) / "demo_content";
constexpr int kFrameWidth = 640, kFrameHeight = 480;

// A 640x480 frame, 0xRRGGBB by row.
using Frame = std::vector<uint32_t>;

std::optional<Frame> png_frame(const fs::path& file) {
    vt_tools::RgbaImage image;
    std::string error;
    if (!vt_tools::read_png(file.string(), image, error) || image.width != kFrameWidth || image.height != kFrameHeight)
        return std::nullopt;
    Frame frame(static_cast<size_t>(kFrameWidth) * kFrameHeight);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint32_t{image.rgba[4 * i]} << 16 | uint32_t{image.rgba[4 * i + 1]} << 8 | image.rgba[4 * i + 2];
    return frame;
}

Frame client_frame(const Screenshot& shot, const TopWindow& window) {
    Frame frame(static_cast<size_t>(kFrameWidth) * kFrameHeight);
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) frame[static_cast<size_t>(y) * kFrameWidth + x] = shot.at(window.x + x, window.y + y);
    return frame;
}

// How two frames differ: the count of unequal pixels and their bounding box.
struct Difference {
    long pixels = 0;
    int left = kFrameWidth, top = kFrameHeight, right = -1, bottom = -1;
    std::string text() const {
        if (pixels == 0) return "equal";
        return std::to_string(pixels) + " pixels differ within x " + std::to_string(left) + "-" + std::to_string(right) +
               ", y " + std::to_string(top) + "-" + std::to_string(bottom);
    }
};

// Writes a frame as a PPM picture, for looking at after a failure.
void write_ppm(const fs::path& file, const Frame& frame) {
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << kFrameWidth << ' ' << kFrameHeight << "\n255\n";
    for (uint32_t rgb : frame) out.put(static_cast<char>(rgb >> 16)).put(static_cast<char>(rgb >> 8)).put(static_cast<char>(rgb));
}

Difference difference(const Frame& a, const Frame& b) {
    Difference d;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            size_t i = static_cast<size_t>(y) * kFrameWidth + x;
            if (a[i] == b[i]) continue;
            ++d.pixels;
            d.left = std::min(d.left, x), d.right = std::max(d.right, x);
            d.top = std::min(d.top, y), d.bottom = std::max(d.bottom, y);
        }
    return d;
}

// A game folder of the demo whose entries link to the built content, so that
// its save folder and glyph cache are its own (a glyph cache left in the built
// content by a played game is not taken); entries named in own are left out
// for the test to write.
fs::path demo_folder(const fs::path& folder, const std::set<std::string>& own = {}) {
    fs::create_directories(folder / "data");
    for (const auto& entry : fs::directory_iterator(kDemoContent)) {
        const std::string name = entry.path().filename().string();
        if (name == "save" || name == "data" || name == ".stamp" || name == "font.bin" || own.count(name) != 0) continue;
        fs::create_symlink(entry.path(), folder / name);
    }
    for (const auto& entry : fs::directory_iterator(kDemoContent / "data"))
        fs::create_symlink(entry.path(), folder / "data" / entry.path().filename());
    return folder;
}

struct Dump {
    int frame;
    std::string name;
};

class RealWindowDemo : public XvfbSession {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(start_session("veltrane_real_window_demo"));
        if (IsSkipped()) return;
        ASSERT_TRUE(fs::is_directory(kDemoContent)) << "the demo content is built with the program";
    }

    // The headless runner on journal in folder; the dumped frames by name.
    // Boxes other than the quit prompt that ends the run are named in also_boxes.
    std::vector<Frame> headless_frames(const fs::path& folder, int frames, const std::string& journal,
                                       const std::vector<Dump>& dumps, const std::vector<std::string>& also_boxes = {}) {
        const fs::path journal_file = folder_ / "journal.txt";
        std::ofstream(journal_file) << journal;
        std::string command = shell_quote(VT_HEADLESS_EXE) + " --frames " + std::to_string(frames) + " --journal " +
                              shell_quote(journal_file.string());
        for (const Dump& d : dumps)
            command += " --dump-frame " + std::to_string(d.frame) + ":" + shell_quote((folder_ / (d.name + ".png")).string());
        ProcessResult run = run_process(command + " " + shell_quote(folder.string()), true);
        EXPECT_EQ(run.exit_code, 0) << run.output;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("[message box] ", 0) != 0) continue;
            bool expected = line.find("Veltrane を終了しますか？") != std::string::npos;
            for (const std::string& box : also_boxes) expected = expected || line.find(box) != std::string::npos;
            EXPECT_TRUE(expected) << line;
        }
        std::vector<Frame> out;
        for (const Dump& d : dumps) {
            std::optional<Frame> frame = png_frame(folder_ / (d.name + ".png"));
            EXPECT_TRUE(frame.has_value()) << "the headless frame " << d.frame << " (" << d.name << ")\n" << run.output;
            out.push_back(frame.value_or(Frame(static_cast<size_t>(kFrameWidth) * kFrameHeight, 0)));
        }
        return out;
    }

    // Starts the player in folder and waits for its centred window.
    void start_window_player(const fs::path& folder, const std::vector<std::string>& env = {}) {
        ASSERT_GT(start_program(VT_PLAYER_EXE, folder, env), 0);
        ASSERT_TRUE(window_settles(640, 480, 192, 144)) << "the window";
        std::optional<TopWindow> found = find_window(display_, "Veltrane");
        ASSERT_TRUE(found.has_value());
        window_ = *found;
        // Without a window manager the keyboard goes to the window given the focus.
        ASSERT_TRUE(eventually([&] { return viewable(window_.id); })) << "the window is shown";
        ASSERT_NO_FATAL_FAILURE(xdotool("windowfocus --sync " + window_.id));
    }

    void xdotool(const std::string& arguments) {
        std::string command = x_tools(display_) + "xdotool " + arguments;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // The pointer to a place of the 640x480 frame.
    void point_at(int x, int y) {
        xdotool("mousemove --sync " + std::to_string(window_.x + x) + " " + std::to_string(window_.y + y));
    }

    // The game reads the buttons and keys once a frame step, so a press is
    // held for a quarter of a second, as a hand does, to be seen at any pace.
    void click() { xdotool("mousedown 1 sleep 0.25 mouseup 1"); }
    void press(const std::string& key) { xdotool("keydown " + key + " sleep 0.25 keyup " + key); }

    // The window's frame now, or nothing when the screen cannot be read.
    std::optional<Frame> window_frame() {
        std::optional<Screenshot> shot = screenshot(display_, folder_ / "window.xwd");
        if (!shot || shot->width < window_.x + kFrameWidth || shot->height < window_.y + kFrameHeight) return std::nullopt;
        return client_frame(*shot, window_);
    }

    // Waits until the window shows one of the wanted frames exactly; its index,
    // or -1 with a failure telling the closest miss.
    int wait_for_frame(const std::vector<Frame>& wanted, const std::string& what,
                       std::chrono::seconds timeout = std::chrono::seconds(60)) {
        int found = -1;
        Difference closest;
        closest.pixels = -1;
        Frame closest_frame;
        eventually(
            [&] {
                std::optional<Frame> now = window_frame();
                if (!now) return false;
                for (size_t i = 0; i < wanted.size(); ++i) {
                    Difference d = difference(*now, wanted[i]);
                    if (d.pixels == 0) {
                        found = static_cast<int>(i);
                        return true;
                    }
                    if (closest.pixels < 0 || d.pixels < closest.pixels) closest = d, closest_frame = *now;
                }
                return false;
            },
            timeout);
        if (found >= 0) return found;
        // The closest window frame, in the test's folder that a failed test keeps.
        const fs::path kept = folder_ / "closest_frame.ppm";
        if (!closest_frame.empty()) write_ppm(kept, closest_frame);
        ADD_FAILURE() << what << ": the window never showed the headless frame; closest: " << closest.text() << " ("
                      << kept.string() << ")";
        return found;
    }

    // Ends the player as a confirmed quit does.
    void end_player() {
        for (pid_t pid : std::vector<pid_t>(players_)) {
            kill(pid, SIGTERM);
            EXPECT_EQ(wait_player(pid, std::chrono::seconds(20)), std::optional<int>(0));
        }
    }

    TopWindow window_;
};

// Pointer places in the 640x480 frame: "new game" on the title and the first
// row of a choice list (the two overlap, so the pointer moves once the title
// has been left).
constexpr int kNewGameX = 230, kNewGameY = 355;
constexpr int kFirstRowX = 100, kFirstRowY = 355;

// From the title through the prologue and chapter 1 with Ctrl held to the first
// choice (Mio asking where to search, the first row lit under the pointer),
// then the beach picked: Sota's first line there waits for a click. Each
// still scene in the window equals the headless frame of the same scene.
TEST_F(RealWindowDemo, ScenesOfTheStoryEqualTheHeadlessFrames) {
    const fs::path headless = demo_folder(folder_ / "headless");
    // Mio blinks at random moments and the wait icon flips every 20 frames:
    // each scene has its still frames, one of which the window must show.
    std::ostringstream journal;
    journal << "1 move " << kNewGameX << ' ' << kNewGameY << '\n'
            << "600 press left\n615 release left\n"                              // new game
            << "630 move " << kFirstRowX << ' ' << kFirstRowY << '\n'            // over the first row
            << "640 key down LCONTROL\n1300 key up LCONTROL\n"                   // skip to the choice
            << "1400 press left\n1415 release left\n";                            // the beach
    std::vector<Frame> frames = headless_frames(headless, 1800, journal.str(),
                                                {{590, "title"}, {900, "choice"}, {1490, "beach_line"}, {1510, "beach_line_flipped"}});
    ASSERT_FALSE(HasFailure());

    const fs::path window = demo_folder(folder_ / "window");
    if (fs::exists(headless / "font.bin")) fs::create_symlink(headless / "font.bin", window / "font.bin");
    ASSERT_NO_FATAL_FAILURE(start_window_player(window));
    ASSERT_NO_FATAL_FAILURE(point_at(kNewGameX, kNewGameY));
    ASSERT_GE(wait_for_frame({frames[0]}, "the title, new game lit"), 0);
    ASSERT_NO_FATAL_FAILURE(click());
    ASSERT_NO_FATAL_FAILURE(point_at(kFirstRowX, kFirstRowY));
    ASSERT_NO_FATAL_FAILURE(xdotool("keydown Control_L"));
    ASSERT_GE(wait_for_frame({frames[1]}, "the first choice, the first row lit"), 0);
    ASSERT_NO_FATAL_FAILURE(xdotool("keyup Control_L"));
    ASSERT_NO_FATAL_FAILURE(click());
    ASSERT_GE(wait_for_frame({frames[2], frames[3]}, "Sota's first line on the beach"), 0);
    end_player();
}

// The movie of a long test film over the whole frame: which frame of the
// pattern the window shows (found near the light square's left edge on the
// middle row), or -1 when the window shows no frame of it. The film is coded
// lossily: the match is on the mean difference, as in the golden frame test
// (a moving square's edges differ much in single pixels, between frames),
// over every fourth pixel of every fourth row: the film runs on while each
// screenshot is matched, so the match must be quick also in the sanitizer build.
int movie_frame_shown(const Frame& frame, const vt_tools::MovieOptions& film) {
    constexpr int kSampleStep = 4;
    const int row = kFrameHeight / 2, box = film.height / 4;
    int left = -1, run = 0;
    for (int x = 0; x < kFrameWidth && left < 0; ++x) {
        run = near_colour(frame[static_cast<size_t>(row) * kFrameWidth + x], 0xF0, 0xE8, 0xC0, 40) ? run + 1 : 0;
        if (run == box * 3 / 4) left = x + 1 - run;
    }
    if (left < 0) return -1;
    const int estimate = left * (film.frames - 1) / (film.width - box);
    int best = -1;
    double best_error = 3.0;
    for (int k = std::max(0, estimate - 4); k <= std::min(film.frames - 1, estimate + 4); ++k) {
        double error = 0;
        for (int y = 0; y < kFrameHeight; y += kSampleStep)
            for (int x = 0; x < kFrameWidth; x += kSampleStep) {
                uint32_t want = vt_tools::movie_pattern_rgb(film, k, x, y), got = frame[static_cast<size_t>(y) * kFrameWidth + x];
                for (int shift : {16, 8, 0}) error += std::abs(channel(want, shift) - channel(got, shift));
            }
        error /= (kFrameWidth / kSampleStep) * (kFrameHeight / kSampleStep) * 3.0;
        if (error < best_error) best = k, best_error = error;
    }
    return best;
}

// A game whose script plays the movie and then shows a picture waiting for a
// click; the movie is a 40-second film, so that Enter ends it well before its end.
TEST_F(RealWindowDemo, MoviePlaysInTheWindowAndEnterEndsIt) {
    vt_tools::MovieOptions film;
    film.frames = 40 * film.fps;
    std::string error;
    ASSERT_TRUE(vt_tools::encode_movie((folder_ / "MOV00001.MPG").string(), film, error)) << error;
    std::vector<u8> script;
    ASSERT_TRUE(vt_assemble("movie 1\nbg 3\nfade_in 500\nwait_input\nend", script, error)) << error;
    auto movie_game = [&](const fs::path& folder) {
        demo_folder(folder, {"MOV00001.MPG"});
        fs::create_symlink(folder_ / "MOV00001.MPG", folder / "MOV00001.MPG");
        fs::create_directories(folder / "data" / "TAK");
        EXPECT_TRUE(plat_write_all((folder / "data" / "TAK" / "TAK00001.BIN").string(), script.data(), script.size()));
        return folder;
    };
    const fs::path headless = movie_game(folder_ / "headless");
    std::ostringstream journal;
    journal << "1 move " << kNewGameX << ' ' << kNewGameY << '\n'
            << "600 press left\n615 release left\n"    // new game: the movie
            << "800 key down RETURN\n815 key up RETURN\n";  // ends it
    // The film's own frames are not frame steps' frames (those draw nothing
    // while it plays), so the headless run gives the title and the picture
    // after it; the window's film frames are checked against the pattern.
    std::vector<Frame> frames = headless_frames(headless, 1100, journal.str(), {{590, "title"}, {1050, "after_movie"}});
    ASSERT_FALSE(HasFailure());
    ASSERT_LT(movie_frame_shown(frames[1], film), 0);

    const fs::path window = movie_game(folder_ / "window");
    if (fs::exists(headless / "font.bin")) fs::create_symlink(headless / "font.bin", window / "font.bin");
    ASSERT_NO_FATAL_FAILURE(start_window_player(window));
    ASSERT_NO_FATAL_FAILURE(point_at(kNewGameX, kNewGameY));
    ASSERT_GE(wait_for_frame({frames[0]}, "the title, new game lit"), 0);
    ASSERT_NO_FATAL_FAILURE(click());
    // The film runs: the window shows its frames, later ones as time goes on.
    std::set<int> shown;
    int last = -1, screenshots = 0;
    Frame other;  // the last screenshot that showed no frame of the film
    bool seen = eventually(
        [&] {
            std::optional<Frame> now = window_frame();
            if (!now) return false;
            ++screenshots;
            int k = movie_frame_shown(*now, film);
            if (k < 0) {
                other = *now;
                return false;
            }
            EXPECT_GE(k, last - 2) << "the film goes forward";  // neighbours may swap in the match
            last = k;
            shown.insert(k);
            return shown.size() >= 3;
        },
        std::chrono::seconds(30));
    if (!seen) {
        const fs::path kept = folder_ / "without_the_film.ppm";
        if (!other.empty()) write_ppm(kept, other);
        FAIL() << "frames of the film in the window: " << shown.size() << " (the last " << last << ") in " << screenshots
               << " screenshots; a screenshot without the film: " << (other.empty() ? "none" : kept.string());
    }
    ASSERT_FALSE(HasFailure());
    ASSERT_LT(last, film.frames / 4) << "the film is still in its first quarter";
    ASSERT_NO_FATAL_FAILURE(press("Return"));
    ASSERT_GE(wait_for_frame({frames[1]}, "the picture after the movie", std::chrono::seconds(20)), 0);
    end_player();
}

// A game whose script shows one line and waits, then a second line: what a
// press at the first line does is seen in the window (the second line is a
// different frame).
class RealWindowStoryWait : public RealWindowDemo {
protected:
    // The headless frames of the title, the first line waiting (both phases of
    // the wait icon), the system menu opened there with a right click, the menu
    // after "back to the title?" answered No, and the menu then with the
    // pointer on its quit command.
    void SetUp() override {
        RealWindowDemo::SetUp();
        if (IsSkipped() || HasFailure()) return;
        std::string error;
        ASSERT_TRUE(vt_assemble("bg 3\nfade_in 500\nmsg 1 \"一行目\"\nmsg 2 \"二行目\"\nend", script_, error)) << error;
        const fs::path headless = story_game(folder_ / "headless");
        std::ostringstream journal;
        journal << "0 answer no\n"                                // for the title question
                << "1 move " << kNewGameX << ' ' << kNewGameY << '\n'
                << "600 press left\n615 release left\n"           // new game
                << "1100 press right\n1115 release right\n"       // the system menu
                << "1250 move " << kTitleCommandX << ' ' << kTitleCommandY << '\n'
                << "1260 press left\n1275 release left\n"         // back to the title? No
                << "1420 move " << kQuitCommandX << ' ' << kQuitCommandY << '\n';  // the menu goes on
        frames_ = headless_frames(headless, 1450, journal.str(),
                                  {{590, "title"}, {1000, "line"}, {1020, "line_flipped"}, {1200, "menu"},
                                   {1400, "menu_after_no"}, {1440, "menu_quit_lit"}},
                                  {"タイトル画面に戻りますか？ -> no"});
        ASSERT_FALSE(HasFailure());
        const fs::path window = story_game(folder_ / "window");
        if (fs::exists(headless / "font.bin")) fs::create_symlink(headless / "font.bin", window / "font.bin");
        ASSERT_NO_FATAL_FAILURE(start_window_player(window, player_env()));
        ASSERT_NO_FATAL_FAILURE(point_at(kNewGameX, kNewGameY));
        ASSERT_GE(wait_for_frame({frames_[0]}, "the title, new game lit"), 0);
        ASSERT_NO_FATAL_FAILURE(click());
        ASSERT_NO_FATAL_FAILURE(expect_first_line("the first line"));
    }

    virtual std::vector<std::string> player_env() { return {}; }

    void open_system_menu() {
        ASSERT_NO_FATAL_FAILURE(xdotool("mousedown 3 sleep 0.25 mouseup 3"));
        ASSERT_GE(wait_for_frame({frames_[3]}, "the system menu", std::chrono::seconds(30)), 0);
    }

    // The seventh command of the system menu (back to the title) and the eighth (quit).
    static constexpr int kTitleCommandX = 100, kTitleCommandY = 96 + 40 * 6 + 20;
    static constexpr int kQuitCommandX = 100, kQuitCommandY = 96 + 40 * 7 + 20;

    fs::path story_game(const fs::path& folder) {
        demo_folder(folder);
        fs::create_directories(folder / "data" / "TAK");
        EXPECT_TRUE(plat_write_all((folder / "data" / "TAK" / "TAK00001.BIN").string(), script_.data(), script_.size()));
        return folder;
    }

    void expect_first_line(const std::string& what) {
        ASSERT_GE(wait_for_frame({frames_[1], frames_[2]}, what, std::chrono::seconds(30)), 0);
    }

    // The first line still waits after the keys sent so far. The line's frame
    // is on the screen before those keys too, so the system menu is opened over
    // it (a frame the game draws only after taking every earlier key; over the
    // second line it would differ) and closed again with a right click.
    void expect_line_stays(const std::string& what) {
        ASSERT_NO_FATAL_FAILURE(expect_first_line(what));
        ASSERT_NO_FATAL_FAILURE(open_system_menu());
        ASSERT_NO_FATAL_FAILURE(xdotool("mousedown 3 sleep 0.25 mouseup 3"));
        ASSERT_NO_FATAL_FAILURE(expect_first_line(what + ", the system menu closed again"));
    }

    void TearDown() override {
        if (listener_ > 0) {
            kill(listener_, SIGKILL);
            wait_exit(listener_, std::chrono::seconds(5));
        }
        RealWindowDemo::TearDown();
    }

    // Starts the second listener on the window and waits until it hears: a
    // marker tap is sent until one is heard (the listener takes the window's
    // keys only from some moment after it starts, unseen from outside).
    void listen_to_keys() {
        keys_log_ = folder_ / "keys.log";
        listener_ = spawn({"xev", "-id", window_.id, "-event", "keyboard"}, {"DISPLAY=" + display_, kToolsLocale}, "",
                          keys_log_.string());
        ASSERT_GT(listener_, 0);
        ASSERT_TRUE(eventually(
            [&] {
                xdotool(std::string("key ") + kMarkerKey);
                return HasFatalFailure() || eventually([&] { return heard().marker_releases > 0; }, std::chrono::seconds(2));
            },
            std::chrono::seconds(60)))
            << "the key listener hears the window's keys";
        ASSERT_FALSE(HasFatalFailure());
        markers_sent_ = heard().marker_releases;
    }

    HeardKeys heard() {
        std::ifstream in(keys_log_);
        return heard_keys(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }

    // Sends keys and a marker tap after them, and waits until the listener has
    // heard the marker: by then every event of keys has been given to the
    // window. The Alt+Enter presses (repeats among them) the window was sent
    // since the listener started.
    int send_keys(const std::string& keys) {
        xdotool(keys + " key " + kMarkerKey);
        ++markers_sent_;
        EXPECT_TRUE(eventually([&] { return heard().marker_releases >= markers_sent_; }, std::chrono::seconds(60)))
            << "the listener hears the keys: " << keys;
        return heard().alt_enter_presses;
    }

    // Every Alt+Enter toggles: an odd count of presses from the start
    // (windowed) gives full screen. The window thread serves the keys in
    // their order, so the mode of all presses is also where the window stops.
    ::testing::AssertionResult settles_in_mode_of(int presses) {
        return presses % 2 == 1 ? window_settles(1024, 768, 0, 0) : window_settles(640, 480, 192, 144);
    }

    fs::path keys_log_;
    pid_t listener_ = -1;
    int markers_sent_ = 0;

    std::vector<u8> script_;
    std::vector<Frame> frames_;
};

// Alt+Enter is the display toggle and never the key that goes on: toggled at a
// waiting line, pressed three times with no delay, and held down (the key
// repeating), the mode ends where the count of presses says and the line stays.
// The presses are counted as the window was sent them; the system menu opened
// after them is an event the window thread takes only after every key before
// it, so the line's frame at the centred window's place then shows that all
// the toggles have been carried out.
TEST_F(RealWindowStoryWait, AltEnterOnlyTogglesTheDisplay) {
    ASSERT_NO_FATAL_FAILURE(listen_to_keys());
    ASSERT_EQ(send_keys("key alt+Return"), 1);
    ASSERT_TRUE(window_settles(1024, 768, 0, 0)) << "full screen";
    ASSERT_EQ(send_keys("key alt+Return"), 2);
    ASSERT_TRUE(window_settles(640, 480, 192, 144)) << "windowed again";
    ASSERT_NO_FATAL_FAILURE(expect_line_stays("the first line after a toggle there and back"));

    ASSERT_EQ(send_keys("key --delay 0 alt+Return alt+Return alt+Return"), 5);
    EXPECT_TRUE(window_settles(1024, 768, 0, 0)) << "three quick presses end in full screen";
    ASSERT_EQ(send_keys("key alt+Return"), 6);
    ASSERT_TRUE(window_settles(640, 480, 192, 144)) << "a fourth: windowed";
    ASSERT_NO_FATAL_FAILURE(expect_line_stays("the first line after four presses"));

    // Held: every repeat toggles, and the window comes to rest in the mode
    // their count gives; the next press toggles from it.
    int presses = send_keys("keydown alt+Return sleep 1.2 keyup alt+Return");
    ASSERT_GT(presses, 7) << "the held key repeats";
    ASSERT_TRUE(settles_in_mode_of(presses)) << "the held key's " << presses - 6 << " presses";
    presses = send_keys("key alt+Return");
    ASSERT_TRUE(settles_in_mode_of(presses)) << "one press on from there";
    if (presses % 2 == 1) {
        ASSERT_EQ(send_keys("key alt+Return"), presses + 1);
        ASSERT_TRUE(window_settles(640, 480, 192, 144)) << "windowed again after the held key";
    }
    ASSERT_NO_FATAL_FAILURE(expect_line_stays("the first line after the key was held"));
    end_player();
}

// The player behind its queue: stopped while the keys wait for it, it reads
// them all at once when it goes on, so SDL's own modifier state has taken in
// the last of them before the first is handled. Alt+Enter held, Alt let go
// and Enter repeating on by itself (the server's autorepeat, its presses
// without Alt), then the next Alt+Enter with Alt still held: the presses with
// Alt are two, so the window is windowed again and the repeats toggle nothing.
// The system menu, opened by a click queued after the keys, shows in the
// centred window once every key before it has been handled.
TEST_F(RealWindowStoryWait, EnterRepeatAfterAltLetGoTogglesNothingBehindTheQueue) {
    ASSERT_NO_FATAL_FAILURE(listen_to_keys());
    const pid_t player = players_.back();
    ASSERT_EQ(kill(player, SIGSTOP), 0);
    // Whatever ends the test, the player is not left stopped for the end that follows.
    struct GoOnAtEnd {
        pid_t pid;
        ~GoOnAtEnd() { kill(pid, SIGCONT); }
    } go_on{player};
    int status = 0;
    ASSERT_EQ(waitpid(player, &status, WUNTRACED), player);
    ASSERT_TRUE(WIFSTOPPED(status));

    // A repeat of Enter heard without Alt also says that the keys before it have reached the window.
    ASSERT_NO_FATAL_FAILURE(xdotool("keydown alt+Return keyup Alt_L"));
    ASSERT_TRUE(eventually([&] { return heard().lone_enter_presses > 0; }, std::chrono::seconds(30)))
        << "the server repeats the Enter held on without Alt";
    int presses = send_keys("keyup Return keydown Alt_L key Return");
    // An Enter repeating while Alt was still down (a slow sender) is a press
    // with Alt of its own: one more keeps the count even.
    while (!HasFailure() && presses % 2 == 1) presses = send_keys("key Return");
    ASSERT_FALSE(HasFailure());
    const int repeats = heard().lone_enter_presses;
    ASSERT_NO_FATAL_FAILURE(xdotool("mousedown 3 mouseup 3"));
    // A round trip on a connection of its own: the server has taken the click
    // and given its events to the player's connection before it answers.
    ASSERT_EQ(std::system((x_tools(display_) + "xwininfo -id " + window_.id + " >/dev/null 2>&1").c_str()), 0);

    ASSERT_EQ(kill(player, SIGCONT), 0);
    EXPECT_GE(wait_for_frame({frames_[3]}, "the system menu in the centred window after the keys"), 0)
        << presses << " presses with Alt, " << repeats << " Enter repeats without it; the window now: "
        << geometry_text();
    EXPECT_TRUE(window_settles(640, 480, 192, 144)) << "windowed, as the " << presses << " presses with Alt say";
    ASSERT_NO_FATAL_FAILURE(xdotool("keyup Alt_L"));
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(xdotool("mousedown 3 sleep 0.25 mouseup 3"));
    ASSERT_NO_FATAL_FAILURE(expect_first_line("the first line, the system menu closed again"));
    end_player();
}

// A question opened by a click is answered with a click: the system menu
// opened with a right click, its quit button clicked, and the quit prompt's OK
// button clicked ends the program.
TEST_F(RealWindowStoryWait, AQuestionOpenedByAClickTakesAClick) {
    ASSERT_NO_FATAL_FAILURE(open_system_menu());
    ASSERT_NO_FATAL_FAILURE(point_at(kQuitCommandX, kQuitCommandY));
    ASSERT_NO_FATAL_FAILURE(click());
    std::optional<TopWindow> box;
    ASSERT_TRUE(eventually([&] { return (box = find_window(display_, "確認")).has_value(); })) << "the quit prompt";
    // The box's buttons stand in a row near its bottom, OK first: the first
    // run of pixels unlike the box's own colour on that row is the OK button.
    // The box is made at the screen's corner and then moved to its place, so
    // where it stands is read again with every look.
    std::optional<int> ok_x;
    int row = 0;
    ASSERT_TRUE(eventually([&] {
        box = find_window(display_, "確認");
        if (!box) return false;
        row = box->y + box->height - 25;
        std::optional<Screenshot> shot = screenshot(display_, folder_ / "box.xwd");
        if (!shot || box->x < 0 || box->y < 0 || box->x + box->width > shot->width || row >= shot->height) return false;
        const uint32_t background = shot->at(box->x + 2, box->y + 2);
        int left = -1;
        for (int x = box->x + 2; x < box->x + box->width - 2; ++x) {
            bool button = shot->at(x, row) != background;
            if (button && left < 0) left = x;
            if (!button && left >= 0) {
                if (x - left >= 30) {
                    ok_x = (left + x) / 2;
                    return true;
                }
                left = -1;
            }
        }
        return false;
    })) << "the OK button of the quit prompt; the box: "
        << (box ? std::to_string(box->width) + "x" + std::to_string(box->height) + "+" + std::to_string(box->x) + "+" +
                      std::to_string(box->y)
                : std::string("gone"));
    ASSERT_NO_FATAL_FAILURE(xdotool("mousemove --sync " + std::to_string(*ok_x) + " " + std::to_string(row)));
    ASSERT_NO_FATAL_FAILURE(click());
    std::optional<int> code;
    EXPECT_TRUE(eventually([&] { return (code = wait_player(players_.back(), std::chrono::milliseconds(100))).has_value(); },
                           std::chrono::seconds(20)))
        << "the click on OK was taken; the prompt is " << (find_window(display_, "確認") ? "still up" : "gone");
    EXPECT_EQ(code, std::optional<int>(0));
}

// The player's copy of the display's cookie is gone once the story waits: its
// window stays, but no message box can be opened any more.
class RealWindowStoryWaitNoBoxes : public RealWindowStoryWait {
protected:
    void SetUp() override {
        with_cookie_ = true;
        RealWindowStoryWait::SetUp();
        if (IsSkipped() || HasFailure()) return;
        ASSERT_TRUE(fs::remove(player_cookie_));
    }
    std::vector<std::string> player_env() override {
        player_cookie_ = folder_ / "player.xauth";
        fs::copy_file(cookie_file_, player_cookie_, fs::copy_options::overwrite_existing);
        return {"XAUTHORITY=" + player_cookie_.string()};
    }
    fs::path player_cookie_;
};

// A question that no box can be shown for is not agreed to: "back to the
// title?" counts as No, and the menu stays (the frames of the headless run's
// No). The menu with the pointer on that command is also the frame before the
// click, so the line that says the question was taken as No is waited for
// first, and the menu must then still take the pointer.
TEST_F(RealWindowStoryWaitNoBoxes, AQuestionThatCannotBeShownCountsAsNo) {
    ASSERT_NO_FATAL_FAILURE(open_system_menu());
    ASSERT_NO_FATAL_FAILURE(point_at(kTitleCommandX, kTitleCommandY));
    ASSERT_NO_FATAL_FAILURE(click());
    ASSERT_TRUE(log_shows("(no box could be shown: taken as No)", std::chrono::seconds(60))) << player_log();
    ASSERT_GE(wait_for_frame({frames_[4]}, "the menu after a No", std::chrono::seconds(30)), 0);
    // The menu goes on after the No: the pointer lights its quit command (a game
    // gone back to the title would show the title instead).
    ASSERT_NO_FATAL_FAILURE(point_at(kQuitCommandX, kQuitCommandY));
    ASSERT_GE(wait_for_frame({frames_[5]}, "the menu, its quit command lit", std::chrono::seconds(30)), 0);
    end_player();
}

// Asks the copy listening on socket to come forward count times, each
// request a connection of its own, as fast as the copy takes them in; how
// many it took. The socket is reached through its folder, so that its address
// is short whatever the test folder's path.
int flood_raise_requests(const fs::path& socket_path, int count) {
    const int folder = open(socket_path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return 0;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string through_folder = "/proc/self/fd/" + std::to_string(folder) + "/" + socket_path.filename().string();
    std::strncpy(address.sun_path, through_folder.c_str(), sizeof address.sun_path - 1);
    int taken = 0;
    for (int i = 0; i < count; ++i) {
        const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (client < 0) break;
        if (connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            send(client, "r", 1, MSG_NOSIGNAL) == 1)
            ++taken;
        close(client);
    }
    close(folder);
    return taken;
}

// A flood of requests to come forward, as anyone who can reach the socket may
// send, ends before the player is clicked: the click on new game is taken and
// the title left, and an end signal ends the player as always.
TEST_F(RealWindowDemo, AClickAfterAFloodOfRaiseRequestsIsTaken) {
    const fs::path headless = demo_folder(folder_ / "headless");
    std::ostringstream journal;
    journal << "1 move " << kNewGameX << ' ' << kNewGameY << '\n';
    std::vector<Frame> frames = headless_frames(headless, 600, journal.str(), {{590, "title"}});
    ASSERT_FALSE(HasFailure());

    const fs::path window = demo_folder(folder_ / "window");
    if (fs::exists(headless / "font.bin")) fs::create_symlink(headless / "font.bin", window / "font.bin");
    ASSERT_NO_FATAL_FAILURE(start_window_player(window));
    ASSERT_NO_FATAL_FAILURE(point_at(kNewGameX, kNewGameY));
    ASSERT_GE(wait_for_frame({frames[0]}, "the title, new game lit"), 0);
    constexpr int kRequests = 150000;
    const fs::path socket = folder_ / "instance" / ("Veltrane-" + std::to_string(getuid()) + ".sock");
    ASSERT_EQ(flood_raise_requests(socket, kRequests), kRequests) << "the player did not take every request at " << socket;
    ASSERT_NO_FATAL_FAILURE(click());
    // Left when most of the window's frame is no longer the title's.
    Difference last;
    const bool left = eventually(
        [&] {
            std::optional<Frame> now = window_frame();
            if (!now) return false;
            last = difference(*now, frames[0]);
            return last.pixels > kFrameWidth * kFrameHeight / 4;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(left) << "the click on new game was not taken; the window against the title: " << last.text();
    end_player();
}

}  // namespace
