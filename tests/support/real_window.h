// The real program in a real window, for tests: an X server of the test's own
// without a screen (Xvfb), programs started on it, keys sent with xdotool,
// windows found with xwininfo and the screen read back with xwd.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/set_up_missing.h"
#include "support/temp_folder.h"

extern char** environ;

namespace real_window {

namespace fs = std::filesystem;

inline bool on_path(const char* tool) {
    std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The X tools print a window's title in the locale's characters: under no
// locale (no LANG) a Japanese title is a conversion failure instead of its
// text. They are given a UTF-8 locale, which the titles are compared in.
inline constexpr const char* kToolsLocale = "LC_ALL=C.UTF-8";

// The start of a command line running an X tool on display.
inline std::string x_tools(const std::string& display) {
    return "DISPLAY=" + display + " " + kToolsLocale + " ";
}

// The name of an environment entry NAME=value.
inline std::string entry_name(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// Starts argv with extra environment entries in folder, its output going to
// log (so no child holds the test's own output open); returns the pid or -1.
// With pass_fd >= 0 that descriptor becomes the child's descriptor 3. An entry
// of env (the first of a name) takes the place of the test's own of that name:
// a shell in between would keep the last of two and so the inherited one.
inline pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& folder,
            const std::string& log, int pass_fd = -1) {
    std::vector<std::string> all_env;
    auto named = [&](const std::string& entry) {
        return std::any_of(all_env.begin(), all_env.end(),
                           [&](const std::string& e) { return entry_name(e) == entry_name(entry); });
    };
    for (const std::string& entry : env)
        if (!named(entry)) all_env.push_back(entry);
    for (char** e = environ; *e != nullptr; ++e)
        if (!named(*e)) all_env.emplace_back(*e);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : all_env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (pass_fd >= 0) posix_spawn_file_actions_adddup2(&actions, pass_fd, 3);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits up to timeout for the process to end; its exit code, or nothing.
inline std::optional<int> wait_exit(pid_t pid, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (r < 0) return -1;  // not our child (any more)
        if (std::chrono::steady_clock::now() > end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A file of /proc, empty once its process has gone (which it may do at any
// moment while it is read: a stream would throw then).
inline std::string read_proc_file(const fs::path& path) {
    std::string text;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

inline bool eventually(const std::function<bool()>& test, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (test()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return test();
}

inline std::string run_output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

struct TopWindow {
    std::string id;
    int width = 0, height = 0, x = 0, y = 0;
};

// A top-level window by its exact title, from the X server's window tree.
inline std::optional<TopWindow> find_window(const std::string& display, const std::string& title) {
    std::string tree = run_output(x_tools(display) + "xwininfo -root -tree 2>/dev/null");
    std::regex line("(0x[0-9a-f]+) \"" + title + "\".*?\\s(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)\\s");
    std::smatch m;
    if (!std::regex_search(tree, m, line)) return std::nullopt;
    return TopWindow{m[1], std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])};
}

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline uint32_t be32(const unsigned char* p) { return (uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// Reads the whole screen through xwd (a TrueColor screen, 24 or 32 bits a pixel).
inline std::optional<Screenshot> screenshot(const std::string& display, const fs::path& file) {
    std::string command = x_tools(display) + "xwd -root -silent > " + file.string() + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    // One read of the whole file and a plain loop over its rows: a screenshot
    // is taken many times a second while a test waits for a frame, also in the
    // sanitizer build, so reading it must take far less than the frames it looks for.
    std::error_code error;
    const auto file_size = fs::file_size(file, error);
    if (error || file_size < 100) return std::nullopt;
    std::vector<unsigned char> data(static_cast<size_t>(file_size));
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()))) return std::nullopt;
    uint32_t header_size = be32(&data[0]), width = be32(&data[16]), height = be32(&data[20]);
    uint32_t byte_order = be32(&data[28]), bits_per_pixel = be32(&data[44]), bytes_per_line = be32(&data[48]);
    uint32_t colours = be32(&data[76]);
    if (bits_per_pixel != 24 && bits_per_pixel != 32) return std::nullopt;
    const uint32_t bytes_per_pixel = bits_per_pixel / 8;
    if (bytes_per_line < width * bytes_per_pixel) return std::nullopt;
    size_t offset = header_size + static_cast<size_t>(colours) * 12;
    if (data.size() < offset + static_cast<size_t>(bytes_per_line) * height) return std::nullopt;
    Screenshot shot;
    shot.width = static_cast<int>(width);
    shot.height = static_cast<int>(height);
    shot.pixels.resize(static_cast<size_t>(width) * height);
    // The red, green and blue bytes of a pixel, by the file's byte order.
    const uint32_t red = byte_order == 0 ? 2 : bytes_per_pixel - 3, green = byte_order == 0 ? 1 : bytes_per_pixel - 2,
                   blue = byte_order == 0 ? 0 : bytes_per_pixel - 1;
    uint32_t* out = shot.pixels.data();
    for (uint32_t y = 0; y < height; ++y) {
        const unsigned char* p = data.data() + offset + static_cast<size_t>(y) * bytes_per_line;
        for (uint32_t x = 0; x < width; ++x, p += bytes_per_pixel)
            *out++ = (uint32_t{p[red]} << 16) | (uint32_t{p[green]} << 8) | p[blue];
    }
    return shot;
}

// True when the rectangle shows something other than the bare desktop: the
// desktop's black-and-white weave is gone from at least a third of it.
inline bool painted_over(const Screenshot& s, const Screenshot& desktop, int x0, int y0, int w, int h) {
    long same = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) same += s.at(x, y) == desktop.at(x, y);
    return same * 3 < static_cast<long>(w) * h * 2;
}

inline int channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

inline bool near_colour(uint32_t rgb, int r, int g, int b, int tolerance) {
    return std::abs(channel(rgb, 16) - r) <= tolerance && std::abs(channel(rgb, 8) - g) <= tolerance &&
           std::abs(channel(rgb, 0) - b) <= tolerance;
}

// Whether the 640x480 client area of the centred window (at 192,144 on the
// test's 1024x768 screen) shows anything but black: the game's frames have come.
inline bool centred_client_area_lit(const Screenshot& shot) {
    for (int y = 144; y < 144 + 480; y += 4)
        for (int x = 192; x < 192 + 640; x += 4) {
            uint32_t v = shot.at(x, y);
            if (channel(v, 16) + channel(v, 8) + channel(v, 0) > 30) return true;
        }
    return false;
}

inline std::string hex(uint32_t rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "%06x", rgb);
    return text;
}

class XvfbSession : public ::testing::Test {
protected:
    // A fresh folder of the test's own and our own X server;
    // skipped when the X tools are not installed (under CI, where the set-up
    // installs them, that fails).
    void start_session(const std::string& folder_name) {
        for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "xwd"})
            if (!on_path(tool)) SKIP_OR_FAIL_UNDER_CI() << tool << " is not installed";
        if (with_cookie_ && !on_path("xauth")) SKIP_OR_FAIL_UNDER_CI() << "xauth is not installed";
        folder_ = fresh_temp_folder(folder_name);
        // Private whatever the umask, so the lock lies in it and not in a folder of its own inside.
        fs::create_directories(folder_ / "instance");
        fs::permissions(folder_ / "instance", fs::perms::owner_all);
        ASSERT_NO_FATAL_FAILURE(start_xvfb());
    }

    // Xvfb picks a free display itself and writes its number to descriptor 3
    // once it listens there, so no other server can be the one answering.
    void start_xvfb() {
        remove_killed_servers_leftovers();
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        // -noreset: by default the server resets whenever its last client leaves, and a
        // program connecting during that reset (while the test's own probes come and
        // go) is turned away.
        std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24",
                                         "-nolisten", "tcp", "-retro", "-noreset"};
        if (with_cookie_) {
            // The server takes the cookie of its file whatever display the entry names.
            const fs::path server_file = folder_ / "server.xauth";
            ASSERT_TRUE(xauth_add(server_file, ":0"));
            args.insert(args.end(), {"-auth", server_file.string()});
        }
        xvfb_ = spawn(args, {}, "", (folder_ / "xvfb.log").string(), fds[1]);
        close(fds[1]);
        ASSERT_GT(xvfb_, 0);
        std::string number;
        for (;;) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 20000) <= 0) break;
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb gave no display number";
        ASSERT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;
        display_ = ":" + number;
        if (with_cookie_) {
            // The test's own tools (they inherit the environment) hold the cookie.
            cookie_file_ = folder_ / ("tools" + number + ".xauth");
            ASSERT_TRUE(xauth_add(cookie_file_, display_));
            if (!saved_xauthority_) {
                const char* old = std::getenv("XAUTHORITY");
                saved_xauthority_ = old != nullptr ? old : "";
            }
            setenv("XAUTHORITY", cookie_file_.c_str(), 1);
        }
        ASSERT_TRUE(own_server_answering());
    }

    // A server that lets in only clients holding its cookie: a program given a
    // copy of the cookie file can no longer open connections once the copy is gone.
    void start_session_with_cookie(const std::string& folder_name) {
        with_cookie_ = true;
        start_session(folder_name);
    }

    bool xauth_add(const fs::path& file, const std::string& display) {
        return std::system(("xauth -q -f " + file.string() + " add " + display + " . " + kCookie + " 2>/dev/null").c_str()) == 0;
    }

    // Our Xvfb still runs, itself holds the listening socket of the display
    // (the abstract socket that clients try first) and answers on it.
    bool own_server_answering() {
        if (xvfb_ <= 0 || waitpid(xvfb_, nullptr, WNOHANG) != 0) return false;
        if (!holds_display_socket()) return false;
        return std::system((x_tools(display_) + "xwininfo -root >/dev/null 2>&1").c_str()) == 0;
    }

    bool holds_display_socket() {
        const std::vector<std::string> inodes = display_socket_inodes(display_.substr(1));
        if (inodes.empty()) return false;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(xvfb_) + "/fd", error)) {
            std::string target = fs::read_symlink(entry.path(), error).string();
            if (std::find(inodes.begin(), inodes.end(), target) != inodes.end()) return true;
        }
        return false;
    }

    // The sockets (as /proc names them) that listen at the abstract address of
    // display number, which X clients try first: none when no server holds it.
    static std::vector<std::string> display_socket_inodes(const std::string& number) {
        std::ifstream sockets("/proc/net/unix");
        std::string line, wanted = "@/tmp/.X11-unix/X" + number;
        std::vector<std::string> inodes;
        while (std::getline(sockets, line)) {
            std::istringstream fields(line);
            std::string num, refs, protocol, flags, type, state, inode, path;
            if (fields >> num >> refs >> protocol >> flags >> type >> state >> inode >> path && path == wanted)
                inodes.push_back("socket:[" + inode + "]");
        }
        return inodes;
    }

    static fs::path lock_file_of(const std::string& number) { return "/tmp/.X" + number + "-lock"; }
    static fs::path socket_file_of(const std::string& number) { return "/tmp/.X11-unix/X" + number; }

    // A display number no X server holds or has left its files for, far above
    // those of servers that take the lowest free one (-displayfd): there only a
    // test's own server comes, so a number the test's killed server leaves stays
    // free for the test's next one. Starts at a random place, so that runs side by
    // side seldom try the same numbers.
    static std::string free_display_number() {
        constexpr int kFirst = 500, kCount = 1000;
        const int start = static_cast<int>(std::random_device{}() % kCount);
        for (int i = 0; i < kCount; ++i) {
            const std::string number = std::to_string(kFirst + (start + i) % kCount);
            std::error_code error;
            if (fs::exists(fs::symlink_status(lock_file_of(number), error)) ||
                fs::exists(fs::symlink_status(socket_file_of(number), error)) ||
                !display_socket_inodes(number).empty())
                continue;
            return number;
        }
        return "";
    }

    // Kills our X server at once, as a crash would. A server ended so leaves its
    // socket file in /tmp/.X11-unix (and its lock file, when it was given its
    // number): they are taken away before the next server of start_xvfb() and
    // when the test ends, unless a server has taken the number over by then.
    void kill_xvfb() {
        ASSERT_GT(xvfb_, 0);
        struct stat socket_file {};
        const bool socket_found = stat(socket_file_of(display_.substr(1)).c_str(), &socket_file) == 0;
        ASSERT_EQ(kill(xvfb_, SIGKILL), 0);
        ASSERT_TRUE(wait_exit(xvfb_, std::chrono::seconds(10)).has_value()) << "Xvfb outlived SIGKILL";
        killed_servers_.push_back({xvfb_, display_.substr(1), socket_found ? socket_file.st_ino : 0});
        xvfb_ = -1;
    }

    // A server that takes the number over makes a socket file of its own (a new
    // inode) and writes its own pid into the lock file: those are left alone.
    void remove_killed_servers_leftovers() {
        for (const KilledServer& killed : killed_servers_) {
            std::error_code ignored;
            struct stat socket_file {};
            if (killed.socket_inode != 0 && stat(socket_file_of(killed.number).c_str(), &socket_file) == 0 &&
                socket_file.st_ino == killed.socket_inode)
                fs::remove(socket_file_of(killed.number), ignored);
            std::ifstream in(lock_file_of(killed.number));
            long holder = 0;
            if (in >> holder && holder == killed.pid) fs::remove(lock_file_of(killed.number), ignored);
        }
        killed_servers_.clear();
    }

    // The processes started by pid and by its own children, at any depth (the
    // box processes of a player, which stand in process groups of their own).
    static std::vector<pid_t> descendants(pid_t pid) {
        std::vector<std::pair<pid_t, pid_t>> parents;  // {pid, parent}
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            const std::string stat = read_proc_file(entry.path() / "stat");
            size_t close = stat.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(stat.substr(close + 1));
            std::string state;
            pid_t parent = 0;
            if (rest >> state >> parent) parents.emplace_back(std::stoi(name), parent);
        }
        std::vector<pid_t> found = {pid};
        for (size_t i = 0; i < found.size(); ++i)
            for (const auto& [child, parent] : parents)
                if (parent == found[i]) found.push_back(child);
        found.erase(found.begin());
        return found;
    }

    void TearDown() override {
        if (saved_xauthority_) {
            if (saved_xauthority_->empty()) unsetenv("XAUTHORITY");
            else setenv("XAUTHORITY", saved_xauthority_->c_str(), 1);
        }
        // What the programs said up to the failure, before the server goes
        // (a box process whose display goes away says that it failed).
        if (HasFailure()) std::cerr << "player output:\n" << player_log() << "\n";
        for (pid_t pid : std::vector<pid_t>(players_))
            if (!wait_player(pid, std::chrono::milliseconds(0))) {
                const std::vector<pid_t> below = descendants(pid);
                kill(pid, SIGKILL);
                for (pid_t child : below) kill(child, SIGKILL);
                wait_exit(pid, std::chrono::seconds(5));
            }
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            wait_exit(xvfb_, std::chrono::seconds(5));
        }
        remove_killed_servers_leftovers();
        // The folder goes with the test (kept when it failed).
    }

    // A program on the real backend in folder, its output in player.log. Entries
    // of env come first, so they win over the defaults (SDL_AUDIODRIVER=... among them).
    pid_t start_program(const std::string& exe, const fs::path& folder, const std::vector<std::string>& env = {}) {
        std::vector<std::string> all_env(env);
        for (std::string entry : {"DISPLAY=" + display_, std::string("SDL_AUDIODRIVER=dummy"),
                                  "VELTRANE_INSTANCE_DIR=" + (folder_ / "instance").string(),
                                  std::string("ASAN_OPTIONS=detect_leaks=0")})
            all_env.push_back(entry);
        pid_t pid = spawn({exe}, all_env, folder.string(), (folder_ / "player.log").string());
        players_.push_back(pid);
        return pid;
    }

    // Waits for a player to end; reaped players are forgotten.
    std::optional<int> wait_player(pid_t pid, std::chrono::milliseconds timeout) {
        std::optional<int> code = wait_exit(pid, timeout);
        if (code) std::erase(players_, pid);
        return code;
    }

    // What the programs started so far have printed.
    std::string player_log() const {
        std::ifstream in(folder_ / "player.log");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Waits for the programs to print text.
    bool log_shows(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const {
        return eventually([&] { return player_log().find(text) != std::string::npos; }, timeout);
    }

    // The id of a window that must be there now (a fatal failure otherwise).
    std::string window_id(const std::string& title) {
        std::optional<TopWindow> found = find_window(display_, title);
        EXPECT_TRUE(found.has_value()) << "no window titled " << title << "; server answering: " << own_server_answering();
        return found ? found->id : std::string();
    }

    // Whether the window is mapped and shown (the server refuses the focus to
    // a window not yet mapped, and a window takes its place before it is mapped).
    bool viewable(const std::string& window) {
        return run_output(x_tools(display_) + "xwininfo -id " + window + " 2>/dev/null").find("Map State: IsViewable") !=
               std::string::npos;
    }

    // A window by its title once it is shown, with the place it is shown at.
    // A program may name a window and move it before it maps it: a place read
    // apart from the map state may be the one the window had before its move.
    // One xwininfo of the window gives both, read together in one reply.
    std::optional<TopWindow> shown_window(const std::string& title) {
        std::optional<TopWindow> found = find_window(display_, title);
        if (!found) return std::nullopt;
        const std::string info = run_output(x_tools(display_) + "xwininfo -id " + found->id + " 2>/dev/null");
        if (info.find("Map State: IsViewable") == std::string::npos) return std::nullopt;
        auto number = [&](const std::string& label) -> std::optional<int> {
            std::smatch m;
            if (!std::regex_search(info, m, std::regex(label + ":\\s+(-?\\d+)"))) return std::nullopt;
            return std::stoi(m[1]);
        };
        std::optional<int> x = number("Absolute upper-left X"), y = number("Absolute upper-left Y"),
                           width = number("Width"), height = number("Height");
        if (!x || !y || !width || !height) return std::nullopt;
        return TopWindow{found->id, *width, *height, *x, *y};
    }

    void key(const std::string& window, const std::string& keys) {
        ASSERT_FALSE(window.empty());
        std::string command = x_tools(display_) + "xdotool key --window " + window + " " + keys;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // Boxes the game itself shows (content the demo does not have yet) are
    // confirmed, so that they do not hold the window thread.
    void confirm_game_boxes() {
        std::string tree = run_output(x_tools(display_) + "xwininfo -root -tree 2>/dev/null");
        std::regex line("(0x[0-9a-f]+) \"([^\"]*)\"");
        for (auto it = std::sregex_iterator(tree.begin(), tree.end(), line); it != std::sregex_iterator(); ++it) {
            std::string title = (*it)[2];
            if (title == "Veltrane" || title == "\xe7\xa2\xba\xe8\xaa\x8d") continue;  // the window, the quit prompt
            std::string command = x_tools(display_) + "xdotool key --window " + std::string((*it)[1]) + " Return";
            if (std::system(command.c_str()) != 0) ADD_FAILURE() << command;
        }
    }

    std::string geometry_text() {
        auto win = find_window(display_, "Veltrane");
        if (!win) return "none";
        return std::to_string(win->width) + "x" + std::to_string(win->height) + "+" + std::to_string(win->x) + "+" +
               std::to_string(win->y);
    }

    // Waits for the window titled Veltrane to take the given shape; a failure
    // tells what the server shows, whether the programs still run and where the
    // last one's threads stand.
    ::testing::AssertionResult window_settles(int w, int h, int x, int y,
                                              std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        auto start = std::chrono::steady_clock::now();
        if (eventually([&] { return geometry_is(w, h, x, y); }, timeout)) return ::testing::AssertionSuccess();
        auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        std::string running;
        for (pid_t pid : players_)
            running += " " + std::to_string(pid) + (wait_exit(pid, std::chrono::milliseconds(0)) ? " ended" : " runs");
        return ::testing::AssertionFailure()
               << "no " << w << "x" << h << "+" << x << "+" << y << " window after " << waited.count()
               << " ms; now: " << geometry_text() << "; server answering: " << own_server_answering()
               << "; programs:" << running << "; window tree:\n"
               << run_output(x_tools(display_) + "xwininfo -root -tree 2>&1") << "\nthe last program's threads:\n"
               << (players_.empty() || !on_path("gdb")
                       ? std::string("(no gdb)")
                       : run_output("gdb -p " + std::to_string(players_.back()) +
                                    " -batch -ex 'thread apply all bt' 2>&1"));
    }

    bool geometry_is(int w, int h, int x, int y) {
        confirm_game_boxes();
        auto win = find_window(display_, "Veltrane");
        return win && win->width == w && win->height == h && win->x == x && win->y == y;
    }

    static constexpr const char* kCookie = "5eb1c0de5eb1c0de5eb1c0de5eb1c0de";
    bool with_cookie_ = false;
    fs::path cookie_file_;  // the cookie for the display, once the server runs
    std::optional<std::string> saved_xauthority_;
    fs::path folder_;
    std::string display_;
    pid_t xvfb_ = -1;
    struct KilledServer {
        pid_t pid;
        std::string number;  // of its display
        ino_t socket_inode;  // of its socket file; 0 when it had none
    };
    std::vector<KilledServer> killed_servers_;
    std::vector<pid_t> players_;
};

}  // namespace real_window
