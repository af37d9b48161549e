// TX pictures through the picture loader: an entry the parser accepts loads into
// pending tiles of exactly its grid, on a device of either tile format, filtered
// or not; in slot 15 it is kept for the mask transition, whose palette-alpha
// re-upload runs only for a kind-1 picture of 3 x 2 tiles. A refused entry leaves
// no tiles. Every tile also converts straight into both texel layouts under every
// colour filter, without reading past the data (the loader's buffer is of the
// entry's exact size, so a read past its end is caught).
#include <cstdlib>
#include <cstring>
#include <vector>

#include "content/arc_loader.h"
#include "fuzz_support.h"
#include "gfx/gfx_device.h"
#include "gfx/gfx_picture_formats.h"
#include "gfx/gfx_picture_slots.h"
#include "gfx/gfx_pictures.h"
#include "testing/plat_headless.h"
#include "testing/plat_headless_device.h"

namespace {

constexpr int kNumber = 60001;  // an overlay's number: loaded into slot 15 as the mask
constexpr int kFilteredSlot = 4;
constexpr const char* kEntryPath = "data/VIS/VIS60001.TM2";
constexpr int kBoxesResetRuns = 256;  // the headless backend keeps every box shown

u32 g_device_format = 0;
int g_runs = 0;

// A device whose picture tiles have the given format (made again when it changes).
void use_device(u32 format) {
    if (format == g_device_format) return;
    if (g_device_format != 0) gfx_release_direct3d();
    HeadlessDeviceConfig config;
    config.texture_formats = {format};
    headless_configure_device(config);
    if (gfx_init_direct3d() != 0 || g_picture_texture_format != format) std::abort();
    g_device_format = format;
}

void convert_directly(const TxPicture& picture, ColourFilter filter) {
    if (picture.kind == 2) return;  // converts nothing, and has no tile bytes
    static std::vector<u8> texels(kTilePixels * 4);
    const TexelTarget wide{texels.data(), kTileSide * 4, TexelFormat::a8r8g8b8};
    const TexelTarget narrow{texels.data(), kTileSide * 2, TexelFormat::a4r4g4b4};
    for (int t = 0; t < picture.cols * picture.rows; ++t) {
        const u8* tile = picture.tiles + static_cast<size_t>(t) * static_cast<size_t>(picture.kind) * kTilePixels;
        gfx_convert_tx_tile(tile, picture.kind, picture.palette, filter, wide);
        gfx_convert_tx_tile(tile, picture.kind, picture.palette, filter, narrow);
    }
}

// The pending set holds exactly the picture's grid, or nothing when it was refused.
void check_pending(int slot, bool accepted, const TxPicture& picture) {
    const TileSet& pending = g_picture_slots[slot].pending;
    for (int i = 0; i < kMaxTiles; ++i) {
        const int row = i / kMaxTileCols, col = i % kMaxTileCols;
        const bool wanted = accepted && row < picture.rows && col < picture.cols;
        if ((pending.tiles[i] != nullptr) != wanted) std::abort();
    }
    if (accepted && (pending.cols != picture.cols || pending.rows != picture.rows)) std::abort();
}

// After the re-upload, the first texel of a whole mask shows its palette alpha
// moved by the offset (A4R4G4B4 keeps the top four bits).
void check_mask_texel(const TxPicture& picture, int offset) {
    PlatTexture* tile = g_picture_slots[kMaskPictureSlot].shown.tiles[0];
    PlatLockedRect locked;
    if (tile == nullptr || !plat_texture_lock(tile, 0, &locked)) std::abort();
    const u8* texel = static_cast<const u8*>(locked.bits);
    int alpha = picture.palette[picture.tiles[0] * 4 + 3] + offset;
    alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
    const int seen = g_device_format == PLAT_FMT_A8R8G8B8 ? texel[3] : texel[1] & 0xF0;
    const int expected = g_device_format == PLAT_FMT_A8R8G8B8 ? alpha : alpha & 0xF0;
    plat_texture_unlock(tile, 0);
    if (seen != expected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vt_fuzz::silence_stdout();
    vt_fuzz::make_game_folder("tx");
    if (!plat_make_directory("data") || !plat_make_directory("data/VIS")) std::abort();
    headless_configure(HeadlessConfig{});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    if (size > 2u << 20) return -1;
    if (++g_runs % kBoxesResetRuns == 0) headless_configure(HeadlessConfig{});
    const u8 knobs = size > 7 ? data[7] : 0;  // a header byte the format leaves unread
    use_device((knobs & 1) != 0 ? PLAT_FMT_A4R4G4B4 : PLAT_FMT_A8R8G8B8);
    const ColourFilter filter = static_cast<ColourFilter>(knobs >> 1 & 3);
    const int offset = static_cast<s8>(size > 8 ? data[8] : 0) * 2;

    // The entry as the loader sees it (an LZS block decoded); TIM2 entries are the TIM2 target's.
    if (!plat_write_all(kEntryPath, data, size)) std::abort();
    u32 entry_size = 0;
    s32 owned = 0;
    auto* entry = static_cast<u8*>(arc_load_resource(RESOURCE_PICTURE, kNumber, &entry_size, &owned, nullptr));
    if (entry != nullptr && entry_size >= 2 && entry[0] == 'T' && entry[1] == 'I') {
        std::free(entry);
        return 0;
    }
    TxPicture picture{};
    const bool accepted = entry != nullptr && gfx_parse_tx(entry, entry_size, &picture) == PictureError::none;
    if (accepted) convert_directly(picture, filter);

    gfx_load_picture(kMaskPictureSlot, kNumber);
    check_pending(kMaskPictureSlot, accepted, picture);
    if (accepted) {
        const u32 kept = entry_size < kMaskPictureBytes ? entry_size : kMaskPictureBytes;
        if (g_mask_picture_copy_bytes != kept || std::memcmp(g_mask_picture_copy, entry, kept) != 0) std::abort();
    }
    gfx_flip_picture_slot(kMaskPictureSlot);
    gfx_upload_picture_alpha_offset(kMaskPictureSlot, offset, g_mask_picture_copy);
    const bool whole_mask = accepted && picture.kind == kPixelIndexed && picture.cols == kMaxTileCols &&
                            picture.rows == kMaxTileRows;
    if (whole_mask) check_mask_texel(picture, offset);

    gfx_load_picture_filtered(kFilteredSlot, kNumber, filter);
    check_pending(kFilteredSlot, accepted, picture);
    gfx_release_picture_slot(kFilteredSlot);
    gfx_release_picture_slot(kMaskPictureSlot);
    std::free(entry);
    return 0;
}
