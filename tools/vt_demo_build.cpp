// vt_demo_build: builds the demo game's content folder from demo/.
//
//   vt_demo_build SRC_DEMO_DIR OUT_CONTENT_DIR
//
// Each content generator adds archive entries (and, where a test needs one, a
// loose file); the archives and the content table file are written at the end.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vt_asm.h"
#include "vt_demo_layout_check.h"
#include "vt_demo_messages.h"
#include "vt_demo_pictures.h"
#include "vt_demo_sounds.h"
#include "vt_ending_content.h"
#include "vt_pack.h"
#include "vt_tool_options.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "usage: vt_demo_build SRC_DEMO_DIR OUT_CONTENT_DIR\n"
    "builds the demo game's content folder (archives, CONTENT.TBL, loose ANM files and the\n"
    "movie) from its sources in SRC_DEMO_DIR (scripts/NNNN.vts, speakers.txt).\n";

struct DemoBuild {
    fs::path source;                     // demo/
    fs::path out;                        // the content folder
    std::vector<PackEntry> entries;      // archive entries
    std::vector<std::string> speakers;   // speaker table names, UTF-8
};

using DemoGenerator = bool (*)(DemoBuild& build, std::string& error);

bool read_text_file(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// demo/scripts/NNNN.vts is script NNNN.
bool build_scripts(DemoBuild& build, std::string& error) {
    std::map<int, std::string> sources;
    fs::path folder = build.source / "scripts";
    for (const fs::directory_entry& file : fs::directory_iterator(folder)) {
        if (file.path().extension() != ".vts") continue;
        std::string stem = file.path().stem().string();
        char* end = nullptr;
        long number = std::strtol(stem.c_str(), &end, 10);
        if (stem.empty() || *end != 0 || number < 1 || number > 65535) {
            error = file.path().string() + ": the file name must be the script number (1-65535)";
            return false;
        }
        if (!read_text_file(file.path(), sources[static_cast<int>(number)])) {
            error = "cannot read " + file.path().string();
            return false;
        }
    }
    std::map<int, std::vector<u8>> scripts;
    if (!vt_assemble_scripts(sources, scripts, error)) return false;
    for (auto& [number, bytes] : scripts) build.entries.push_back({0, number, std::move(bytes), false});
    return true;
}

// demo/speakers.txt: the speaker table, one UTF-8 name per line.
bool build_speakers(DemoBuild& build, std::string& error) {
    std::string text;
    if (!read_text_file(build.source / "speakers.txt", text)) return true;  // no table
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) build.speakers.push_back(line);
    }
    (void)error;
    return true;
}

// The pictures drawn by the tools' code into the picture archive; ANM files as loose files.
bool build_pictures(DemoBuild& build, std::string& error) {
    std::vector<vt_tools::LooseFile> loose;
    vt_tools::demo_pictures(build.entries, loose);
    for (const vt_tools::LooseFile& file : loose) {
        fs::path path = build.out / file.path;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data.data()), static_cast<std::streamsize>(file.data.size()));
        if (!out) {
            error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}

// The message sheets, with the program's own texts.
bool build_messages(DemoBuild& build, std::string&) {
    vt_tools::demo_message_pictures(build.entries);
    return true;
}

// The generated music, sound effects and voices into MUSIC.PAC, SE.PAC and VOICE.PAC.
bool build_sounds(DemoBuild& build, std::string&) {
    for (VtDemoSound& sound : vt_demo_sounds())
        build.entries.push_back({sound.type, sound.number, std::move(sound.data), false});
    return true;
}

// The slideshow pictures and the movie file.
bool build_ending(DemoBuild& build, std::string& error) {
    return vt_tools::ending_content(build.entries, build.out.string(), error);
}

// Refuses a character shown at a layout wider than its picture (the missing tile would show).
bool check_layouts(DemoBuild& build, std::string& error) { return vt_tools::check_character_layouts(build.entries, error); }

const std::pair<const char*, DemoGenerator> kGenerators[] = {
    {"scripts", build_scripts},
    {"speakers", build_speakers},
    {"pictures", build_pictures},
    {"messages", build_messages},
    {"sounds", build_sounds},
    {"ending", build_ending},
    {"character layouts", check_layouts},
};

bool write_content(const DemoBuild& build, std::string& error) {
    std::vector<u8> table;
    if (!build.speakers.empty() && !vt_speaker_table_from_names(build.speakers, table, error)) return false;
    return vt_write_content(build.out.string(), build.entries, table.empty() ? nullptr : table.data(), error);
}

}  // namespace

int main(int argc, char** argv) {
    int exit_code = 0;
    if (vt_answer_options(argc, argv, {}, "vt_demo_build", kUsage, exit_code)) return exit_code;
    if (argc != 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    DemoBuild build{argv[1], argv[2], {}, {}};
    std::error_code ec;
    fs::create_directories(build.out, ec);
    std::string error;
    for (const auto& [name, generate] : kGenerators) {
        if (!generate(build, error)) {
            std::fprintf(stderr, "vt_demo_build: %s: %s\n", name, error.c_str());
            return 1;
        }
    }
    if (!write_content(build, error)) {
        std::fprintf(stderr, "vt_demo_build: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
