// vt_sound: writes the demo game's generated sounds (BGM 1, sound effect 1,
// voice 1) as Ogg Vorbis files into a data folder, ready for vt_pack.
#include <cstdio>
#include <string>

#include "vt_demo_sounds.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: vt_sound DATA_FOLDER\n"
                   "writes BGM/BGM00001.OGG, _SE/_SE00001.OGG and VCE/VCE00001.OGG\n",
                   stderr);
        return 2;
    }
    std::string error;
    if (!vt_write_demo_sounds(argv[1], error)) {
        std::fprintf(stderr, "vt_sound: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
