// Gathering a data folder's files into packer entries, and the speaker table from names.
#include <strings.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "content/arc_content_table.h"
#include "content/arc_loader.h"
#include "plat_text.h"
#include "vt_lzs.h"
#include "vt_pack.h"
#include "vt_picture_check.h"

namespace fs = std::filesystem;

namespace {

// One per archive: the sub-folder holding its files, which is also each file name's prefix, and
// the extension those files must carry.
struct ArchiveKind {
    int type;
    const char* folder;  // also the file-name prefix
    const char* extension;
};
const ArchiveKind kKinds[] = {
    {RESOURCE_SCRIPT, "TAK", ".BIN"}, {RESOURCE_PICTURE, "VIS", ".TM2"}, {RESOURCE_BGM, "BGM", ".OGG"},
    {RESOURCE_SE, "_SE", ".OGG"},     {RESOURCE_VOICE, "VCE", ".OGG"},
};

bool iequals(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Reads the whole file as bytes; false only when it cannot be opened or the stream reports a hard
// read error.
bool read_file(const fs::path& path, std::vector<u8>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Entry number of a name like TAK00012.BIN, or -1.
int entry_number(const std::string& name, const ArchiveKind& kind) {
    const size_t prefix = std::strlen(kind.folder);
    // The name must be exactly the prefix, five digits and a four-character extension:
    // TAK00012.BIN has 12 characters and gives 12, while TAK12.BIN or TAK000012.BIN give -1.
    if (name.size() != prefix + 5 + 4) return -1;
    if (!iequals(name.substr(0, prefix), kind.folder) || !iequals(name.substr(prefix + 5), kind.extension)) return -1;
    int number = 0;
    for (size_t i = prefix; i < prefix + 5; ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        number = number * 10 + (name[i] - '0');
    }
    // Five digits can give 0 or numbers up to 99,999, so the caller still has to check the
    // archive's range.
    return number;
}

}  // namespace

bool vt_collect_data_folder(const std::string& source, bool compress, std::vector<PackEntry>& entries,
                            std::vector<std::string>& warnings, std::string& error) {
    std::error_code ec;
    fs::path data = source;
    // When source holds a folder named data, in any case, that folder is searched instead;
    // otherwise source itself is taken as the data folder.
    for (const fs::directory_entry& sub : fs::directory_iterator(data, ec))
        if (sub.is_directory() && iequals(sub.path().filename().string(), "data")) data = sub.path();
    if (ec) {
        error = "cannot read " + source + ": " + ec.message();
        return false;
    }
    for (const ArchiveKind& kind : kKinds) {
        // Sub-folder names are compared ignoring case, so TAK and tak are both taken when both
        // exist.
        for (const fs::directory_entry& sub : fs::directory_iterator(data, ec)) {
            if (!sub.is_directory() || !iequals(sub.path().filename().string(), kind.folder)) continue;
            for (const fs::directory_entry& file : fs::directory_iterator(sub.path(), ec)) {
                if (!file.is_regular_file()) continue;
                const int number = entry_number(file.path().filename().string(), kind);
                if (number < 0) continue;
                // Only 00000 and numbers above 65,535 reach this point; they give a warning, not
                // an error.
                if (number < 1 || number > 65535) {
                    warnings.push_back(file.path().string() + ": archive numbers run from 1 to 65535; left out");
                    continue;
                }
                PackEntry entry{kind.type, number, {}, false};
                if (!read_file(file.path(), entry.data)) {
                    error = "cannot read " + file.path().string();
                    return false;
                }
                if (entry.data.empty()) {
                    warnings.push_back(file.path().string() + ": empty; left out");
                    continue;
                }
                if (kind.type == RESOURCE_PICTURE) {
                    const std::string problem = vt_picture_format_problem(entry.data);
                    // The picture check only adds a warning; the entry is still packed.
                    if (!problem.empty())
                        warnings.push_back(file.path().string() + ": " + problem + "; the game will show VIS ERROR 1 for it");
                }
                if (compress) {
                    std::vector<u8> block = vt_lzs_compress(entry.data.data(), entry.data.size());
                    // The LZS block replaces the data only when it is strictly smaller: a
                    // 1,000-byte file that compresses to 1,200 bytes is kept as it is.
                    if (block.size() < entry.data.size()) entry.data = std::move(block);
                }
                // compress stays false because the data is already in its stored form; otherwise
                // vt_write_content would compress it again.
                entries.push_back(std::move(entry));
            }
        }
    }
    if (ec) {
        error = "cannot read " + data.string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool vt_speaker_table_from_names(const std::vector<std::string>& utf8_names, std::vector<u8>& table,
                                 std::string& error) {
    if (utf8_names.size() > ARC_SPEAKER_ROWS) {
        error = "more than 32 speaker names";
        return false;
    }
    // Zero-filling first leaves every unused row empty and ends every used row with a NUL, since
    // names are at most 63 bytes in 64-byte rows; vt_write_content requires that NUL in each row.
    table.assign(ARC_SPEAKER_TABLE_BYTES, 0);
    for (size_t row = 0; row < utf8_names.size(); ++row) {
        std::string sjis;
        if (!plat_utf8_to_sjis(utf8_names[row], sjis) || sjis.size() >= ARC_SPEAKER_ROW_BYTES ||
            sjis.find('\0') != std::string::npos) {
            error = "speaker name " + std::to_string(row + 1) + " has no Shift-JIS form of at most 63 bytes";
            return false;
        }
        std::memcpy(table.data() + row * ARC_SPEAKER_ROW_BYTES, sjis.data(), sjis.size());
    }
    return true;
}
