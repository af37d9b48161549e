// veltrane_headless: the whole program on the headless backend, driven by an
// input journal with a virtual clock, for tests and automated runs.
//
//   veltrane_headless [--frames N] [--journal FILE] [--dump-state FILE] [--wav FILE]
//                     [--dump-frame N:FILE]... CONTENT_DIR
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "plat_file.h"
#include "plat_thread.h"
#include "testing/plat_headless.h"
#include "testing/plat_headless_device.h"
#include "script/vm_game_state.h"

namespace {

// Every run's local time starts here and moves with the virtual clock: save stamps
// and the weather effects' seeds come out the same on every run.
constexpr PlatLocalTime kRunStartTime{2000, 1, 1, 0, 0, 0};

// parse_options fills this in. content_dir is the one argument that must be given, unless help is
// asked for.
struct Options {
    u32 frames = 0;
    std::string journal;
    std::string dump_state;
    std::string wav;
    std::vector<HeadlessFrameDump> frame_dumps;
    std::string content_dir;
    bool help = false;
};

// This goes to stdout for --help and to stderr when the content folder is missing.
void usage(FILE* out) {
    std::fprintf(out,
                 "usage: veltrane_headless [--frames N] [--journal FILE] [--dump-state FILE] [--wav FILE]\n"
                 "                         [--dump-frame N:FILE]... CONTENT_DIR\n"
                 "       veltrane_headless --help\n");
}

// "N:FILE": the frame presented by frame step N (from 1) goes to FILE.
bool parse_frame_dump(const char* text, HeadlessFrameDump& out) {
    // A missing colon, an empty number before it and an empty path after it are all rejected, so a
    // parsed path is never empty.
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr || colon == text || colon[1] == 0) return false;
    std::string number(text, colon);
    // Only digits are allowed, and at most nine of them, so the value stays below 2^32.
    // "12:shot.png" gives frame 12; "0:x" parses here but fails the check below.
    if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9) return false;
    out.frame = static_cast<u32>(std::strtoul(number.c_str(), nullptr, 10));
    out.path = colon + 1;
    return out.frame >= 1;
}

// On a bad argument it prints why and returns false, and main then exits with 2. Options may come
// in any order around the content folder. A repeated option keeps its last value, except
// --dump-frame, which adds one dump each time it appears.
bool parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // The lambda takes the next argument as the value by advancing i, so that argument is not
        // read again as an option or a folder. It gives null when the option is the last argument.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "veltrane_headless: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        // This returns at once, so later arguments are not checked and no content folder is
        // needed.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return true;
        } else if (arg == "--frames") {
            const char* v = value("--frames");
            if (v == nullptr) return false;
            char* end = nullptr;
            unsigned long n = std::strtoul(v, &end, 10);
            // An empty value, trailing characters such as "10x" and counts above 32 bits are all
            // rejected.
            if (*v == 0 || *end != 0 || n > 0xFFFFFFFFul) {
                std::fprintf(stderr, "veltrane_headless: --frames takes a whole number\n");
                return false;
            }
            options.frames = static_cast<u32>(n);
        } else if (arg == "--journal") {
            const char* v = value("--journal");
            if (v == nullptr) return false;
            options.journal = v;
        } else if (arg == "--dump-state") {
            const char* v = value("--dump-state");
            if (v == nullptr) return false;
            options.dump_state = v;
        } else if (arg == "--wav") {
            const char* v = value("--wav");
            if (v == nullptr) return false;
            options.wav = v;
        } else if (arg == "--dump-frame") {
            const char* v = value("--dump-frame");
            if (v == nullptr) return false;
            HeadlessFrameDump dump;
            if (!parse_frame_dump(v, dump)) {
                std::fprintf(stderr, "veltrane_headless: --dump-frame takes N:FILE with N from 1\n");
                return false;
            }
            options.frame_dumps.push_back(dump);
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "veltrane_headless: unknown option %s\n", arg.c_str());
            return false;
        } else if (options.content_dir.empty()) {
            options.content_dir = arg;
        } else {
            std::fprintf(stderr, "veltrane_headless: more than one content folder given\n");
            return false;
        }
    }
    if (options.content_dir.empty()) {
        usage(stderr);
        return false;
    }
    return true;
}

// The whole file is read and then parsed into config.events. If either step fails, the path is
// printed and the function returns false.
bool load_journal(const std::string& path, HeadlessConfig& config) {
    std::vector<u8> bytes;
    if (!plat_read_all(path, bytes)) {
        std::fprintf(stderr, "veltrane_headless: cannot read journal %s\n", path.c_str());
        return false;
    }
    std::string error;
    if (!headless_parse_journal(std::string(bytes.begin(), bytes.end()), config.events, error)) {
        std::fprintf(stderr, "veltrane_headless: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // The exit code is 2 for bad arguments and for files that cannot be read or written, 1 when
    // app_run returns nonzero, and 0 otherwise.
    if (!parse_options(argc, argv, options)) return 2;
    if (options.help) {
        usage(stdout);
        return 0;
    }

    HeadlessConfig config;
    config.frame_limit = options.frames;
    config.capture_sound = !options.wav.empty();
    // Paths on the command line are taken from where the runner was started.
    if (!options.journal.empty() && !load_journal(options.journal, config)) return 2;
    std::string dump_path = options.dump_state;
    // These joins must come before plat_set_game_folder below, because after that call the game
    // folder is the content folder.
    if (!dump_path.empty() && dump_path[0] != '/') dump_path = plat_game_folder() + "/" + dump_path;
    std::string wav_path = options.wav;
    if (!wav_path.empty() && wav_path[0] != '/') wav_path = plat_game_folder() + "/" + wav_path;

    // path is never empty here because parse_frame_dump rejects an empty one, so path[0] is in
    // range.
    for (HeadlessFrameDump& dump : options.frame_dumps)
        if (dump.path[0] != '/') dump.path = plat_game_folder() + "/" + dump.path;

    if (!plat_is_directory(options.content_dir)) {
        std::fprintf(stderr, "veltrane_headless: %s is not a folder\n", options.content_dir.c_str());
        return 2;
    }
    // The game folder is set only after the content folder is known to be a folder.
    plat_set_game_folder(plat_resolve_path(options.content_dir));
    headless_configure(config);  // puts the local time back to a fresh process's: the run's clock comes after
    plat_set_clock_local_time(kRunStartTime);
    headless_set_frame_dumps(options.frame_dumps);

    // Any nonzero result from app_run becomes 1.
    int result = app_run() != 0 ? 1 : 0;

    // The game state is written as its raw bytes once the run has ended. A failed write returns 2
    // at once, which overrides result and skips both the wav and the frame-dump reports.
    if (!dump_path.empty() && !plat_write_all(dump_path, &g_game_state, sizeof g_game_state)) {
        std::fprintf(stderr, "veltrane_headless: cannot write %s\n", dump_path.c_str());
        return 2;
    }
    if (!wav_path.empty() && !headless_sound_write_wav(wav_path)) {
        std::fprintf(stderr, "veltrane_headless: cannot write %s\n", wav_path.c_str());
        return 2;
    }
    // Each requested frame dump that was not written gets a report, whether its frame was never
    // presented or its file failed. These lines do not change the exit code.
    for (const HeadlessFrameDump& dump : headless_missing_frame_dumps()) {
        if (!dump.write_error.empty())
            std::fprintf(stderr, "veltrane_headless: frame %u was shown, but %s could not be written: %s\n",
                         dump.frame, dump.path.c_str(), dump.write_error.c_str());
        else
            std::fprintf(stderr, "veltrane_headless: frame %u was not presented; %s not written\n", dump.frame,
                         dump.path.c_str());
    }
    return result;
}
