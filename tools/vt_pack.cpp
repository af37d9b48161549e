// vt_pack: packs a data/ folder into the content archives and table file, or
// extracts one entry through the game's own loader.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <strings.h>

#include "app/arc_content_table.h"
#include "app/arc_loader.h"
#include "plat_file.h"
#include "plat_text.h"
#include "vt_lzs.h"
#include "vt_pack.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "usage: vt_pack [--compress] [--speakers NAMES.txt] SOURCE OUT_FOLDER\n"
    "       vt_pack --extract TYPE NUMBER OUT_FILE [CONTENT_FOLDER]\n"
    "SOURCE is a data folder (TAK/, VIS/, BGM/, _SE/, VCE/) or a folder holding data/.\n"
    "--compress stores every entry whose LZS block is smaller than the file as LZS.\n"
    "--speakers takes up to 32 UTF-8 speaker names, one per line.\n";

struct ArchiveKind {
    int type;
    const char* folder;  // also the file-name prefix
    const char* extension;
};
const ArchiveKind kKinds[] = {
    {RESOURCE_SCRIPT, "TAK", ".BIN"}, {RESOURCE_PICTURE, "VIS", ".TM2"}, {RESOURCE_BGM, "BGM", ".OGG"},
    {RESOURCE_SE, "_SE", ".OGG"},     {RESOURCE_VOICE, "VCE", ".OGG"},
};

bool iequals(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool read_file(const fs::path& path, std::vector<u8>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Entry number of a name like TAK00012.BIN, or -1.
int entry_number(const std::string& name, const ArchiveKind& kind) {
    const size_t prefix = std::strlen(kind.folder);
    if (name.size() != prefix + 5 + 4) return -1;
    if (!iequals(name.substr(0, prefix), kind.folder) || !iequals(name.substr(prefix + 5), kind.extension)) return -1;
    int number = 0;
    for (size_t i = prefix; i < prefix + 5; ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

bool collect_entries(const fs::path& data, bool compress, std::vector<PackEntry>& entries) {
    for (const ArchiveKind& kind : kKinds) {
        for (const fs::directory_entry& sub : fs::directory_iterator(data)) {
            if (!sub.is_directory() || !iequals(sub.path().filename().string(), kind.folder)) continue;
            for (const fs::directory_entry& file : fs::directory_iterator(sub.path())) {
                if (!file.is_regular_file()) continue;
                int number = entry_number(file.path().filename().string(), kind);
                if (number < 0) continue;
                if (number < 1 || number > 65535) {
                    std::fprintf(stderr, "vt_pack: %s: archive numbers run from 1 to 65535; left out\n",
                                 file.path().c_str());
                    continue;
                }
                PackEntry entry{kind.type, number, {}, false};
                if (!read_file(file.path(), entry.data)) {
                    std::fprintf(stderr, "vt_pack: cannot read %s\n", file.path().c_str());
                    return false;
                }
                if (entry.data.empty()) continue;  // a 0-byte file counts as absent
                if (compress) {
                    std::vector<u8> block = vt_lzs_compress(entry.data.data(), entry.data.size());
                    if (block.size() < entry.data.size()) entry.data = std::move(block);
                }
                entries.push_back(std::move(entry));
            }
        }
    }
    return true;
}

bool read_speakers(const fs::path& path, std::vector<u8>& table) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "vt_pack: cannot read %s\n", path.c_str());
        return false;
    }
    table.assign(ARC_SPEAKER_TABLE_BYTES, 0);
    std::string line;
    int row = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string sjis;
        if (row >= ARC_SPEAKER_ROWS || !plat_utf8_to_sjis(line, sjis) || sjis.size() >= ARC_SPEAKER_ROW_BYTES) {
            std::fprintf(stderr, "vt_pack: %s line %d: at most 32 names of up to 63 Shift-JIS bytes\n", path.c_str(),
                         row + 1);
            return false;
        }
        std::memcpy(table.data() + row * ARC_SPEAKER_ROW_BYTES, sjis.data(), sjis.size());
        ++row;
    }
    return true;
}

int extract(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (argc == 6) plat_set_game_folder(argv[5]);
    const int type = std::atoi(argv[2]);
    const int number = std::atoi(argv[3]);
    u32 size = 0;
    s32 allocated = 0;
    void* data = arc_load_resource(type, number, &size, &allocated, nullptr);
    if (data == nullptr) {
        std::fprintf(stderr, "vt_pack: entry %d/%d not found\n", type, number);
        return 1;
    }
    std::ofstream out(argv[4], std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), size);
    out.close();
    if (allocated) std::free(data);
    if (!out) {
        std::fprintf(stderr, "vt_pack: cannot write %s\n", argv[4]);
        return 1;
    }
    std::printf("%d/%d: %u bytes\n", type, number, size);
    return 0;
}

}  // namespace

static int pack(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--extract") == 0) return extract(argc, argv);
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
    if (paths.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    fs::path data = paths[0];
    for (const fs::directory_entry& sub : fs::directory_iterator(data))
        if (sub.is_directory() && iequals(sub.path().filename().string(), "data")) data = sub.path();

    std::vector<PackEntry> entries;
    if (!collect_entries(data, compress, entries)) return 1;
    std::vector<u8> speaker_table;
    if (speakers != nullptr && !read_speakers(speakers, speaker_table)) return 1;
    std::string error;
    if (!vt_write_content(paths[1], entries, speaker_table.empty() ? nullptr : speaker_table.data(), error)) {
        std::fprintf(stderr, "vt_pack: %s\n", error.c_str());
        return 1;
    }
    std::printf("vt_pack: %zu entries packed into %s\n", entries.size(), paths[1]);
    return 0;
}

int main(int argc, char** argv) {
    try {
        return pack(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vt_pack: %s\n", e.what());
        return 1;
    }
}
