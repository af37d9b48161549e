// vt_sound: writes the demo game's generated sounds (BGM 1-17, sound effects
// 1-2, voices 1-3) as Ogg Vorbis files into a data folder, ready for vt_pack.
#include <cstdio>
#include <string>

#include "vt_demo_sounds.h"
#include "vt_tool_options.h"

namespace {

const char kUsage[] =
    "usage: vt_sound DATA_FOLDER\n"
    "writes BGM/BGM000NN.OGG (1-17), _SE/_SE0000N.OGG (1-2) and VCE/VCE0000N.OGG (1-3)\n";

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
