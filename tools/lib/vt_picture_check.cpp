// The packer's look at a picture entry's format, as the picture loader tells them apart.
#include "vt_picture_check.h"

#include <algorithm>
#include <cstring>

#include "content/arc_loader.h"
#include "gfx/gfx_picture_formats.h"

namespace {

// The entry as the loader sees it after its LZS step; false when an LZS block
// ends before the size its header gives, which the loader delivers nothing of.
bool decoded(const std::vector<u8>& data, std::vector<u8>& out) {
    const u32 size = static_cast<u32>(data.size());
    if (!arc_is_lzs(data.data(), size) || size < ARC_LZS_HEADER_SIZE) {
        out = data;
        return true;
    }
    const u32 decoded_size = arc_lzs_decoded_size(data.data());
    if (arc_lzs_output_size(data.data(), size) < decoded_size) return false;
    out.assign(std::max<u32>(decoded_size, 1), 0);
    arc_lzs_decompress(out.data(), data.data(), size);
    return true;
}

bool starts_with(const std::vector<u8>& data, const char* magic) {
    const size_t n = std::strlen(magic);
    return data.size() >= n && std::memcmp(data.data(), magic, n) == 0;
}

}  // namespace

std::string vt_picture_format_problem(const std::vector<u8>& data) {
    std::vector<u8> picture;
    if (!decoded(data, picture)) return "an LZS block that ends before the size its header gives";
    const u32 size = static_cast<u32>(picture.size());
    TxPicture tx{};
    Tim2Picture tim2{};
    if (gfx_parse_tx(picture.data(), size, &tx) != PictureError::unknown_format ||
        gfx_parse_tim2(picture.data(), size, &tim2) != PictureError::unknown_format)
        return {};
    const std::string stored = starts_with(data, "LZS") ? "decoded from LZS, " : "";
    if (starts_with(picture, "\x89PNG")) return stored + "a PNG file, not a TX or TIM2 picture (encode it with vt_picture)";
    return stored + "neither a TX nor a TIM2 picture (those start with \"TX\" or \"TIM2\")";
}
