// Picture slots: loading TX and TIM2 entries into pending tiles, flips, releases,
// and the palette-alpha re-upload of the mask transition.
#include "gfx/gfx_pictures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "content/arc_loader.h"
#include "gfx/gfx_anims.h"
#include "gfx/gfx_device.h"
#include "gfx/gfx_quad_batch.h"
#include "gfx/txt_glyph_cache.h"
#include "plat_device.h"
#include "plat_log.h"
#include "plat_window.h"
#include "ui/ui_gallery.h"
#include "gfx/gfx_run_state.h"

// Program lifetime; cleared once at start-up by gfx_clear_picture_slots.
PictureSlot g_picture_slots[kPictureSlotCount];
u8 g_mask_picture_copy[kMaskPictureBytes];
u32 g_mask_picture_copy_bytes = 0;

namespace {

// Six expanded tiles for the alpha re-upload, reused every frame of a mask transition.
u32 g_alpha_upload_buffer[kMaxTiles * kTilePixels];

// The picture whose bytes the kept copy holds (0: none yet), and whether the
// re-upload, which a mask transition asks for every frame, has already said it
// cannot use them: a fault repeated every frame is said once per kept picture.
int g_mask_picture_number = 0;
bool g_mask_refusal_said = false;

constexpr char kErrorCaption[] = "\x83\x47\x83\x89\x81\x5b";  // "エラー"
constexpr char kWrongFormat[] = "\x89\xe6\x91\x9c\x8c\x60\x8e\xae\x82\xaa\x88\xe1\x82\xa2\x82\xdc\x82\xb7";  // "画像形式が違います"
constexpr char kNoTexture[] =
    "\x83\x65\x83\x4e\x83\x58\x83\x60\x83\x83\x82\xaa\x8a\x6d\x95\xdb\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81\x42";  // "テクスチャが確保できません。"

bool valid_slot(int slot) { return slot >= 0 && slot < kPictureSlotCount; }

TexelFormat texel_format_of(u32 format) {
    if (format == PLAT_FMT_A8R8G8B8) return TexelFormat::a8r8g8b8;
    if (format == PLAT_FMT_A4R4G4B4) return TexelFormat::a4r4g4b4;
    return TexelFormat::other;
}

PlatTexture* create_tile() {
    return plat_device_create_texture(g_device, kTileSide, kTileSide, 1, 0, g_picture_texture_format, PLAT_POOL_MANAGED);
}

// Locks a tile, clears it to transparent black and lets write fill it; a failed lock writes nothing.
template <class Write>
void fill_tile(PlatTexture* texture, Write write) {
    PlatLockedRect locked;
    if (!plat_texture_lock(texture, 0, &locked)) return;
    TexelTarget target{static_cast<u8*>(locked.bits), locked.pitch, texel_format_of(plat_texture_format(texture))};
    gfx_clear_tile(target);
    write(target);
    plat_texture_unlock(texture, 0);
}

}  // namespace

void gfx_upload_tx_tile_filtered(const u8* tile, int kind, PlatTexture* texture, const u8* palette, ColourFilter filter) {
    fill_tile(texture, [&](const TexelTarget& target) { gfx_convert_tx_tile(tile, kind, palette, filter, target); });
}

void gfx_upload_tx_tile(const u8* tile, int kind, PlatTexture* texture, const u8* palette) {
    gfx_upload_tx_tile_filtered(tile, kind, texture, palette, kFilterNone);
}

void gfx_upload_tim2_tile(PlatTexture* texture, const Tim2Picture& picture, const Tim2Region& region) {
    fill_tile(texture, [&](const TexelTarget& target) { gfx_convert_tim2_region(picture, region, target); });
}

namespace {

void release_tiles(TileSet& set) {
    for (PlatTexture*& tile : set.tiles) {
        gfx_release_texture(tile);
        tile = nullptr;
    }
}

// One whole line for a picture entry that is refused or cannot be shown as it stands.
void say_picture(int number, const char* what) { plat_printf("VIS%05d %s\n", number, what); }

const char* refusal_reason(bool tim2, PictureError error) {
    if (error == PictureError::truncated)
        return tim2 ? "damaged TIM2 picture: shorter than its header says" : "damaged TX picture: shorter than its header says";
    return tim2 ? "damaged TIM2 picture: larger than 768 x 512"
                : "damaged TX picture: tile grid outside 1-3 x 1-2 or pixel kind outside 1-4";
}

void missing_entry_box(int number, bool filtered) {
    char text[64];
    std::snprintf(text, sizeof text, filtered ? "VIS%05d VIS ERROR 2" : "VIS%05d VIS ERROR 1", number);
    plat_message_box(text, kErrorCaption, PlatButtons::ok, PlatIcon::none);
}

// Creates the tiles of a grid into the pending set; on a failure the tiles made
// so far are released. Kept, they would be flipped in as half a picture over a
// grid they do not fill; released, the next flip finds nothing pending and the
// slot goes on showing its picture.
bool create_pending_tiles(TileSet& pending, int cols, int rows) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            PlatTexture* tile = create_tile();
            if (tile == nullptr) {
                release_tiles(pending);
                return false;
            }
            pending.tiles[r * kMaxTileCols + c] = tile;
        }
    return true;
}

bool decode_tx(TileSet& pending, const TxPicture& pic, ColourFilter filter) {
    if (!create_pending_tiles(pending, pic.cols, pic.rows)) return false;
    const u8* tile_bytes = pic.tiles;
    for (int r = 0; r < pic.rows; ++r)
        for (int c = 0; c < pic.cols; ++c) {
            gfx_upload_tx_tile_filtered(tile_bytes, pic.kind, pending.tiles[r * kMaxTileCols + c], pic.palette, filter);
            if (pic.kind != 2) tile_bytes += static_cast<size_t>(pic.kind) * kTilePixels;
        }
    pending.cols = static_cast<s16>(pic.cols);
    pending.rows = static_cast<s16>(pic.rows);
    return true;
}

// 1 on success, 0 when a texture cannot be created.
int gfx_load_tim2_into_slot(TileSet& pending, const Tim2Picture& pic) {
    const int cols = gfx_tim2_cols(pic.width), rows = gfx_tim2_rows(pic.height);
    pending.cols = static_cast<s16>(cols);
    pending.rows = static_cast<s16>(rows);
    if (!create_pending_tiles(pending, cols, rows)) {
        pending.cols = pending.rows = 0;  // no grid is left naming the released tiles
        return 0;
    }
    for (int index = 0; index < kMaxTiles; ++index) {
        if (pending.tiles[index] == nullptr) continue;
        Tim2Region region = gfx_tim2_region(index, pic.width, pic.height);
        gfx_upload_tim2_tile(pending.tiles[index], pic, region);
    }
    return 1;
}

void load_picture(int slot, int number, ColourFilter filter, bool filtered) {
    if (!valid_slot(slot)) return;
    TileSet& pending = g_picture_slots[slot].pending;
    release_tiles(pending);  // an unflipped pending picture is discarded
    u32 size = 0;
    s32 owned = 0;
    u8* data = static_cast<u8*>(arc_load_resource(RESOURCE_PICTURE, number, &size, &owned, nullptr));
    auto free_entry = [&] {
        if (owned != 0) std::free(data);
    };
    if (data == nullptr || size == 0) {
        free_entry();
        missing_entry_box(number, filtered);
        return;
    }
    const bool tim2 = size >= 2 && data[0] == 'T' && data[1] == 'I';
    const bool tx = size >= 2 && data[0] == 'T' && data[1] == 'X';
    if (!tim2 && !tx) {
        plat_printf("VIS%05d %s: neither TX nor TIM2\n", number, kWrongFormat);
        free_entry();
        return;
    }
    TxPicture tx_pic{};
    Tim2Picture tim2_pic{};
    PictureError error = tim2 ? gfx_parse_tim2(data, size, &tim2_pic) : gfx_parse_tx(data, size, &tx_pic);
    if (error != PictureError::none) {
        // A damaged picture is refused like a missing one, and what is wrong is said.
        say_picture(number, refusal_reason(tim2, error));
        free_entry();
        missing_entry_box(number, filtered);
        return;
    }
    const bool decoded = tim2 ? gfx_load_tim2_into_slot(pending, tim2_pic) != 0
                              : decode_tx(pending, tx_pic, filtered ? filter : kFilterNone);
    if (!decoded) {
        say_picture(number, kNoTexture);
        free_entry();
        return;
    }
    if (tx && tx_pic.kind == 2) say_picture(number, "TX pixel kind 2 is not converted: the picture loads empty");
    if (tim2 && tim2_pic.kind == 0)
        plat_printf("VIS%05d TIM2 image type %d is not converted: the picture loads with no pixels\n", number,
                    tim2_pic.image_type);
    if (!filtered && slot == kMaskPictureSlot) {
        // Only what the entry holds is kept; the re-upload checks it is a 3 x 2 kind-1 picture.
        g_mask_picture_copy_bytes = size < kMaskPictureBytes ? size : kMaskPictureBytes;
        std::memcpy(g_mask_picture_copy, data, g_mask_picture_copy_bytes);
        g_mask_picture_number = number;
        g_mask_refusal_said = false;
    }
    free_entry();
    gfx_load_anim(slot, number);
    ui_mark_gallery_seen(number);
}

}  // namespace

void gfx_clear_picture_slots() {
    std::memset(g_picture_slots, 0, sizeof g_picture_slots);
    g_mask_picture_copy_bytes = 0;
    g_mask_picture_number = 0;
    g_mask_refusal_said = false;
}

void gfx_load_picture(int slot, int number) { load_picture(slot, number, kFilterNone, false); }

void gfx_load_picture_filtered(int slot, int number, ColourFilter filter) { load_picture(slot, number, filter, true); }

void gfx_flip_picture_slot(int slot) {
    if (!valid_slot(slot)) return;
    PictureSlot& s = g_picture_slots[slot];
    if (s.pending.tiles[0] == nullptr) return;
    for (int i = 0; i < kMaxTiles; ++i) {
        gfx_release_texture(s.shown.tiles[i]);
        s.shown.tiles[i] = s.pending.tiles[i];
        s.pending.tiles[i] = nullptr;
    }
    s.shown.cols = s.pending.cols;
    s.shown.rows = s.pending.rows;
    s.pending.cols = 0;
    s.pending.rows = 0;
}

void gfx_release_picture_slot(int slot) {
    if (!valid_slot(slot)) return;
    PictureSlot& s = g_picture_slots[slot];
    release_tiles(s.shown);
    release_tiles(s.pending);
    s.shown.cols = s.shown.rows = 0;
    s.pending.cols = s.pending.rows = 0;
    gfx_release_anim(slot);
}

namespace {

void refuse_mask_upload(const u8* picture) {
    if (g_mask_refusal_said) return;
    g_mask_refusal_said = true;
    if (picture == g_mask_picture_copy && g_mask_picture_copy_bytes == 0)
        plat_printf("%s: the mask transition has no picture in slot 15\n", kWrongFormat);
    else if (picture == g_mask_picture_copy)
        plat_printf("VIS%05d %s: the mask transition needs a kind-1 TX picture of 3 x 2 tiles\n", g_mask_picture_number,
                    kWrongFormat);
    else
        plat_printf("%s: the mask transition needs a kind-1 TX picture of 3 x 2 tiles\n", kWrongFormat);
}

}  // namespace

void gfx_upload_picture_alpha_offset(int slot, int offset, const u8* picture) {
    const u32 bytes = picture == g_mask_picture_copy ? g_mask_picture_copy_bytes : kMaskPictureBytes;
    if (!valid_slot(slot) || picture == nullptr || bytes < 2 || picture[0] != 'T' || picture[1] != 'X') {
        refuse_mask_upload(picture);
        return;
    }
    // Only a whole 3 x 2 kind-1 picture has its palette where the re-upload reads it.
    TxPicture pic{};
    if (gfx_parse_tx(picture, bytes, &pic) != PictureError::none || pic.kind != kPixelIndexed || pic.cols != kMaxTileCols ||
        pic.rows != kMaxTileRows) {
        refuse_mask_upload(picture);
        return;
    }
    u32 table[256];
    for (int i = 0; i < 256; ++i) {
        const u8* p = pic.palette + i * 4;
        int alpha = p[3] + offset;
        alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
        table[i] = static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 | static_cast<u32>(alpha) << 24;
    }
    TileSet& shown = g_picture_slots[slot].shown;
    int tile = 0;
    for (int r = 0; r < pic.rows; ++r)
        for (int c = 0; c < pic.cols; ++c, ++tile) {
            PlatTexture* texture = shown.tiles[r * kMaxTileCols + c];
            if (texture == nullptr) continue;  // the shown picture has no such tile
            const u8* indexes = pic.tiles + static_cast<size_t>(tile) * kTilePixels;
            u32* expanded = g_alpha_upload_buffer + static_cast<size_t>(tile) * kTilePixels;
            for (int i = 0; i < kTilePixels; ++i) expanded[i] = table[indexes[i]];
            gfx_upload_tx_tile(reinterpret_cast<const u8*>(expanded), kPixelRgba, texture, nullptr);
        }
}

void gfx_release_picture_textures() {
    for (int slot = 0; slot < kPictureSlotCount; ++slot) gfx_release_picture_slot(slot);
    for (PlatTexture*& texture : g_glyph_textures) {
        gfx_release_texture(texture);
        texture = nullptr;
    }
}

void gfx_before_display_reset() {}
void gfx_after_display_reset() {}

void gfx_reset_pictures_state() {
    reset_to_first_start(g_picture_slots);
    std::memset(g_mask_picture_copy, 0, kMaskPictureBytes);
    g_mask_picture_copy_bytes = 0;
    g_mask_picture_number = 0;
    g_mask_refusal_said = false;
}
