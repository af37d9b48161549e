// vt_pack: packs a data/ folder into the content archives and table file, or
// extracts one entry through the game's own loader.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "content/arc_loader.h"
#include "plat_file.h"
#include "vt_pack.h"
#include "vt_tool_options.h"

namespace {

const char kUsage[] =
    "usage: vt_pack [--compress] [--speakers NAMES.txt] SOURCE OUT_FOLDER\n"
    "       vt_pack --extract TYPE NUMBER OUT_FILE [CONTENT_FOLDER]\n"
    "SOURCE is a data folder (TAK/, VIS/, BGM/, _SE/, VCE/) or a folder holding data/.\n"
    "TYPE: 0 script, 1 picture, 2 music, 7 sound effect, 8 voice, 10 movie, 12 ANM.\n"
    "--compress stores every entry whose LZS block is smaller than the file as LZS.\n"
    "--speakers takes up to 32 UTF-8 speaker names, one per line.\n";

// The whole text must be a decimal number: "12x" and "" are refused. The range of plus or minus
// 1000000 keeps the cast to int exact.
bool parse_number(const char* text, int& value) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < -1000000 || v > 1000000) return false;
    value = static_cast<int>(v);
    return true;
}

int extract(int argc, char** argv) {
    int type = 0, number = 0;
    // argv[1] is --extract, then TYPE, NUMBER and OUT_FILE, with CONTENT_FOLDER optional, so argc
    // must be 5 or 6.
    if ((argc != 5 && argc != 6) || !parse_number(argv[2], type) || !parse_number(argv[3], number)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The game folder is set before loading so that the loader reads that folder's archives.
    if (argc == 6) plat_set_game_folder(argv[5]);
    u32 size = 0;
    s32 allocated = 0;
    void* data = arc_load_resource(type, number, &size, &allocated, nullptr);
    if (data == nullptr) {
        std::fprintf(stderr, "vt_pack: entry %d/%d not found\n", type, number);
        return 1;
    }
    std::ofstream out(argv[4], std::ios::binary | std::ios::trunc);
    // close() flushes the stream, so the stream check below also sees errors from the final flush.
    out.write(static_cast<const char*>(data), size);
    out.close();
    // The buffer is freed with std::free only when the loader reports it as allocated. It is freed
    // before the write check, so the failure path releases it too.
    if (allocated) std::free(data);
    if (!out) {
        std::fprintf(stderr, "vt_pack: cannot write %s\n", argv[4]);
        return 1;
    }
    std::printf("%d/%d: %u bytes\n", type, number, size);
    return 0;
}

// Empty lines are kept as names. A trailing CR is stripped so that CRLF files give the same names.
// Reaching end of file is normal, and only an open failure or a bad stream returns false.
bool read_names(const char* path, std::vector<std::string>& names) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        names.push_back(line);
    }
    return !in.bad();
}

int pack(int argc, char** argv) {
    bool compress = false;
    const char* speakers = nullptr;
    std::vector<const char*> paths;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--compress") == 0) {
            compress = true;
        } else if (std::strcmp(argv[i], "--speakers") == 0 && i + 1 < argc) {
            speakers = argv[++i];
        } else if (argv[i][0] == '-') {
            std::fputs(kUsage, stderr);
            return 2;
        } else {
            paths.push_back(argv[i]);
        }
    }
    // There must be exactly two positional arguments, SOURCE and OUT_FOLDER: "vt_pack --compress
    // data out" gives {data, out}.
    if (paths.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string error;
    std::vector<u8> speaker_table;
    if (speakers != nullptr) {
        std::vector<std::string> names;
        if (!read_names(speakers, names)) {
            std::fprintf(stderr, "vt_pack: cannot read %s\n", speakers);
            return 1;
        }
        if (!vt_speaker_table_from_names(names, speaker_table, error)) {
            std::fprintf(stderr, "vt_pack: %s: %s\n", speakers, error.c_str());
            return 1;
        }
    }
    std::vector<PackEntry> entries;
    std::vector<std::string> warnings;
    const bool collected = vt_collect_data_folder(paths[0], compress, entries, warnings, error);
    // Warnings are printed whether or not collection succeeded, so they come before any error
    // message.
    for (const std::string& warning : warnings) std::fprintf(stderr, "vt_pack: %s\n", warning.c_str());
    // vt_write_content is reached only when collection succeeded. An empty speaker table is passed
    // as null.
    if (!collected || !vt_write_content(paths[1], entries, speaker_table.empty() ? nullptr : speaker_table.data(), error)) {
        std::fprintf(stderr, "vt_pack: %s\n", error.c_str());
        return 1;
    }
    std::printf("vt_pack: %zu entries packed into %s\n", entries.size(), paths[1]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int exit_code = 0;
    if (vt_answer_options(argc, argv, {"--compress", "--speakers", "--extract"}, "vt_pack", kUsage, exit_code))
        return exit_code;
    // --extract is recognised only as the first argument. Anywhere else, pack sees it as an
    // unknown option and prints the usage.
    if (argc >= 2 && std::strcmp(argv[1], "--extract") == 0) return extract(argc, argv);
    // Only pack runs inside the try. A std::exception it throws becomes a message and exit code 1.
    try {
        return pack(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vt_pack: %s\n", e.what());
        return 1;
    }
}
