// vt_sound: writes the demo game's generated music, sound effects and voices as
// Ogg Vorbis files into a data folder, ready for vt_pack.
#include <cstdio>
#include <string>

#include "vt_demo_sounds.h"
#include "vt_tool_options.h"

namespace {

const char kUsage[] =
    "usage: vt_sound DATA_FOLDER\n"
    "writes the demo's generated sounds as loose Ogg Vorbis files into DATA_FOLDER:\n"
    "BGM/BGM00001.OGG to BGM00017.OGG, the sound effects in _SE/ and the voices in VCE/\n";

}  // namespace

int main(int argc, char** argv) {
    int exit_code = 0;
    if (vt_answer_options(argc, argv, {}, "vt_sound", kUsage, exit_code)) return exit_code;
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string error;
    if (!vt_write_demo_sounds(argv[1], error)) {
        std::fprintf(stderr, "vt_sound: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
