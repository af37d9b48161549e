// The 89 glyph textures, filled once per run from font.bin.
#include <cstdlib>
#include <cstring>

#include "gfx/gfx_device.h"
#include "gfx/txt_glyph_cache.h"
#include "plat_device.h"
#include "plat_log.h"

// Per run: created by txt_create_glyph_textures, live until the program ends.
PlatTexture* g_glyph_textures[kGlyphPageCount];

namespace {

constexpr char kNoGlyphTexture[] =
    "\x95\xb6\x8e\x9a\x97\x70\x83\x65\x83\x4e\x83\x58\x83\x60\x83\x83\x82\xaa\x8a\x6d\x95\xdb\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81\x42";  // "文字用テクスチャが確保できません。"
constexpr char kNoMemory[] = "\x83\x81\x83\x82\x83\x8a\x82\xaa\x8a\x6d\x95\xdb\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1";  // "メモリが確保できません"
constexpr char kCannotRead[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x93\xc7\x82\xdd\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1";  // "ファイルが読み込めません"

}  // namespace

// Copies one page, stored as 256 rows of 4-byte pixels, into the texture's locked top level.
// Returns 0 when the texture is null or cannot be locked; otherwise returns whether the unlock
// succeeded.
int txt_upload_glyph_page(PlatTexture* texture, const u8* page) {
    PlatLockedRect locked;
    if (texture == nullptr || !plat_texture_lock(texture, 0, &locked)) return 0;
    const u32 format = plat_texture_format(texture);
    for (int y = 0; y < kGlyphPageSide; ++y) {
        const u8* src = page + static_cast<size_t>(y) * kGlyphPageSide * 4;
        // Destination rows advance by the lock's pitch, which can be wider than the 1024 bytes of
        // a source row.
        u8* dst = static_cast<u8*>(locked.bits) + static_cast<std::ptrdiff_t>(y) * locked.pitch;
        if (format == PLAT_FMT_A8R8G8B8) {
            std::memcpy(dst, src, kGlyphPageSide * 4);
        } else if (format == PLAT_FMT_A4R4G4B4) {
            for (int x = 0; x < kGlyphPageSide; ++x) {
                const u8* p = src + x * 4;  // B, G, R, A
                // Each channel keeps its top four bits, with alpha highest: a white pixel with
                // alpha 200 gives 12, 15, 15, 15, that is 0xCFFF, written low byte first.
                u16 v = static_cast<u16>((p[3] / 16) * 4096 + (p[2] / 16) * 256 + (p[1] / 16) * 16 + p[0] / 16);
                dst[x * 2] = static_cast<u8>(v);
                dst[x * 2 + 1] = static_cast<u8>(v >> 8);
            }
        }
    }
    return plat_texture_unlock(texture, 0) ? 1 : 0;
}

// All 89 textures are created before any page is loaded; the first failed creation prints a
// message and returns, so no page is uploaded.
void txt_create_glyph_textures() {
    for (int p = 0; p < kGlyphPageCount; ++p) {
        g_glyph_textures[p] = plat_device_create_texture(g_device, kGlyphPageSide, kGlyphPageSide, 1, 0,
                                                         g_glyph_texture_format, PLAT_POOL_MANAGED);
        if (g_glyph_textures[p] == nullptr) {
            plat_print(kNoGlyphTexture);
            return;
        }
    }
    // Pages kept in memory stand in for a font.bin that could not be written.
    const u8* pages = txt_font_pages_in_memory();
    // Stays null when the pages come from memory, so the free at the end only releases a buffer
    // read from font.bin.
    u8* buffer = nullptr;
    if (pages == nullptr) {
        buffer = static_cast<u8*>(std::malloc(kFontCacheBytes));
        if (buffer == nullptr) {
            plat_print(kNoMemory);
            return;
        }
        // Only a font.bin exactly kFontCacheBytes long is read; any other size lands here.
        if (txt_read_font_cache(buffer) == 0) {
            plat_print(kCannotRead);
            std::free(buffer);
            return;
        }
        pages = buffer;
    }
    // Page p starts p * 262,144 bytes into the image (256 * 256 pixels of 4 bytes).
    for (int p = 0; p < kGlyphPageCount; ++p) txt_upload_glyph_page(g_glyph_textures[p], pages + static_cast<size_t>(p) * kGlyphPageBytes);
    std::free(buffer);
}
