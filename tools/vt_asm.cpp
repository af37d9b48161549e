// vt_asm: assembles script text into script entries.
//
//   vt_asm SOURCE.vts OUT.BIN          one script (labels of its own only)
//   vt_asm --folder SRC_DIR DATA_DIR   every NNNN.vts of SRC_DIR as one set, so that
//                                      "@N:name" reaches another script's label;
//                                      writes DATA_DIR/TAK/TAKNNNNN.BIN
//   vt_asm --commands                  lists every command with its operands
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vt_asm.h"
#include "vt_asm_commands.h"
#include "vt_tool_options.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "usage: vt_asm SOURCE.vts OUT.BIN\n"
    "       vt_asm --folder SRC_DIR DATA_DIR\n"
    "       vt_asm --commands\n"
    "A new game runs script 1 from its first line: TAK/TAK00001.BIN (0001.vts with --folder).\n"
    "--folder assembles every NNNN.vts as one set, so \"@N:name\" reaches script N's label.\n"
    "--commands lists every command with its operands and what it does.\n";

// Reads the whole file in binary mode, so line endings reach the assembler unchanged; false only
// when the file cannot be opened.
bool read_file(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// The default ofstream mode truncates, so an existing output is replaced; false when opening or
// writing failed.
bool write_file(const fs::path& path, const std::vector<u8>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int assemble_one(const char* source_path, const char* out_path) {
    std::string source, error;
    if (!read_file(source_path, source)) {
        std::fprintf(stderr, "vt_asm: cannot read %s\n", source_path);
        return 1;
    }
    std::vector<u8> bytes;
    if (!vt_assemble(source, bytes, error)) {
        std::fprintf(stderr, "vt_asm: %s: %s\n", source_path, error.c_str());
        return 1;
    }
    if (!write_file(out_path, bytes)) {
        std::fprintf(stderr, "vt_asm: cannot write %s\n", out_path);
        return 1;
    }
    return 0;
}

// Reads every .vts into one map keyed by script number and assembles them together so labels reach
// across scripts; nothing is written until all of them have assembled.
int assemble_folder(const fs::path& folder, const fs::path& data_folder) {
    std::map<int, std::string> sources;
    std::error_code ec;
    for (const fs::directory_entry& file : fs::directory_iterator(folder, ec)) {
        if (file.path().extension() != ".vts") continue;
        std::string stem = file.path().stem().string();
        char* end = nullptr;
        long number = std::strtol(stem.c_str(), &end, 10);
        // The stem must be all digits within 0-99,999: 0012.vts is script 12, while 12a.vts or
        // -3.vts stop the run.
        if (stem.empty() || *end != 0 || number < 0 || number > 99999) {
            std::fprintf(stderr, "vt_asm: %s: the file name must be the script number\n", file.path().c_str());
            return 1;
        }
        if (!read_file(file.path(), sources[static_cast<int>(number)])) {
            std::fprintf(stderr, "vt_asm: cannot read %s\n", file.path().c_str());
            return 1;
        }
    }
    // When the folder cannot be opened, the iterator is built as the end, the loop runs zero times
    // and ec holds the reason.
    if (ec) {
        std::fprintf(stderr, "vt_asm: cannot list %s\n", folder.c_str());
        return 1;
    }
    std::map<int, std::vector<u8>> scripts;
    std::string error;
    if (!vt_assemble_scripts(sources, scripts, error)) {
        std::fprintf(stderr, "vt_asm: %s\n", error.c_str());
        return 1;
    }
    // A failure to create TAK is not reported here; it shows up as the first write failure.
    fs::create_directories(data_folder / "TAK", ec);
    for (const auto& [number, bytes] : scripts) {
        char name[32];
        // Five digits with leading zeros, as the packer reads them: script 12 becomes
        // TAK00012.BIN.
        std::snprintf(name, sizeof name, "TAK%05d.BIN", number);
        if (!write_file(data_folder / "TAK" / name, bytes)) {
            std::fprintf(stderr, "vt_asm: cannot write %s\n", (data_folder / "TAK" / name).c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int exit_code = 0;
    // --help and unknown options are settled before the argument count is looked at.
    if (vt_answer_options(argc, argv, {"--folder", "--commands"}, "vt_asm", kUsage, exit_code)) return exit_code;
    if (argc == 2 && std::string(argv[1]) == "--commands") {
        std::fputs(vt_command_list().c_str(), stdout);
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--folder") return assemble_folder(argv[2], argv[3]);
    // A first argument starting with - is refused here, including a negative number that
    // vt_answer_options let through; it falls to the usage and exit code 2.
    if (argc == 3 && argv[1][0] != '-') return assemble_one(argv[1], argv[2]);
    std::fprintf(stderr, "%s", kUsage);
    return 2;
}
