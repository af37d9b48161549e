// vt_picture: encodes a PNG file as a TX or TIM2 picture.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "vt_picture.h"
#include "vt_tool_options.h"

namespace {

const char kUsage[] =
    "usage: vt_picture FORMAT IN.png OUT.TM2\n"
    "FORMAT: tx4 (B,G,R,A), tx3 (B,G,R), tx1 (256-colour palette),\n"
    "        tim2-32 (RGBA), tim2-24 (RGB), tim2-8 (256 colours, CSM1 table)\n"
    "A picture is at most 768 x 512 pixels; TX pads it to whole 256 x 256 tiles.\n";

}  // namespace

int main(int argc, char** argv) {
    int exit_code = 0;
    if (vt_answer_options(argc, argv, {}, "vt_picture", kUsage, exit_code)) return exit_code;
    if (argc != 4) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The format name is matched exactly, with case counting.
    const std::string format = argv[1];
    vt_tools::RgbaImage image;
    std::string error;
    if (!vt_tools::read_png(argv[2], image, error)) {
        std::fprintf(stderr, "vt_picture: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    std::vector<u8> out;
    // The tx modes pass 4, 3 and 1, matching the byte layouts in the usage text. The tim2 modes
    // pass 3, 2 and 5 as the encoder takes them.
    if (format == "tx4") out = vt_tools::encode_tx(image, 4);
    else if (format == "tx3") out = vt_tools::encode_tx(image, 3);
    else if (format == "tx1") out = vt_tools::encode_tx(image, 1);
    else if (format == "tim2-32") out = vt_tools::encode_tim2(image, 3);
    else if (format == "tim2-24") out = vt_tools::encode_tim2(image, 2);
    else if (format == "tim2-8") out = vt_tools::encode_tim2(image, 5);
    else {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // An empty result is taken as the encoder refusing the picture. The tim2 formats are also
    // refused here above 768 x 512: an 800 x 400 picture fails as tim2-32 even when bytes were
    // produced. One message covers both causes.
    if (out.empty() || (format.rfind("tim2", 0) == 0 && (image.width > 768 || image.height > 512))) {
        std::fprintf(stderr, "vt_picture: %s: too large (at most 768 x 512) or too many colours for %s\n", argv[2],
                     format.c_str());
        return 1;
    }
    // trunc replaces any existing output file.
    std::ofstream file(argv[3], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file) {
        std::fprintf(stderr, "vt_picture: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
