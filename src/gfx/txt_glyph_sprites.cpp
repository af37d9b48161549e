// Glyph sprites: placing one glyph, hiding a page of them, recolouring a text's
// own glyphs, and drawing them each frame with their delays, the fast-forward,
// the fade-in and the shadow.
#include "input/inp_keys.h"
#include "input/inp_mouse.h"
#include "gfx/gfx_quad_batch.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_glyph_cache.h"
#include "gfx/txt_layout.h"
#include "script/vm_message.h"

s32 g_text_appearing = 0;

namespace {

// Splits an ARGB colour into the sprite's four channels.
void set_sprite_colour(Sprite& s, u32 colour) {
    s.a = static_cast<u8>(colour >> 24);
    s.r = static_cast<u8>(colour >> 16);
    s.g = static_cast<u8>(colour >> 8);
    s.b = static_cast<u8>(colour);
}

}  // namespace

void txt_put_glyph(u16 code, int x, int y, u32 colour, int delay, int n) {
    if (n < 0 || n >= kGlyphSpriteCount) return;
    const int index = txt_glyph_index(code), cell = index % 100;
    Sprite& s = g_sprites[kGlyphFirstSprite + n];
    s.x = static_cast<s16>(x);
    s.y = static_cast<s16>(y);
    s.w = kGlyphCell;
    s.h = kGlyphCell;
    s.src_x = static_cast<s16>(cell % 10 * kGlyphCell);
    s.src_y = static_cast<s16>(cell / 10 * kGlyphCell);
    s.picture_slot = index / 100;
    set_sprite_colour(s, colour);
    s.kind = SPRITE_PICTURE;
    s.active = 1;
    s.glyph_delay = static_cast<s16>(delay);
}

void txt_hide_glyphs(int first, int end) {
    if (first < 0) first = 0;
    if (end > kGlyphSpriteCount) end = kGlyphSpriteCount;
    for (int n = first; n < end; ++n) g_sprites[kGlyphFirstSprite + n].active = 0;
}

namespace {

bool has_rgb(const Sprite& s, u32 colour) {
    return s.r == static_cast<u8>(colour >> 16) && s.g == static_cast<u8>(colour >> 8) && s.b == static_cast<u8>(colour);
}

bool key_newly_down(u8 key) { return g_key_state[key] != 0 && g_key_state_prev[key] == 0; }

// The player hurries the text on: every waiting glyph shows at once.
bool fast_forward() {
    const MouseState* mouse = inp_get_mouse_state();
    return (g_input_pressed & INP_ENTER) != 0 || (g_input_held & INP_CTRL) != 0 || key_newly_down(DIK_F5) ||
           key_newly_down(DIK_MULTIPLY) || g_skip_mode == 1 || (mouse != nullptr && mouse->scroll == INP_SCROLL_DOWN);
}

void push_glyph_quad(const Sprite& s, int dx, int dy, int r, int g, int b, PlatTexture* texture) {
    Quad quad;
    gfx_quad_set_position(&quad, g_depth_counter, s.x + dx, s.y + dy, s.x + s.w + dx, s.y + s.h + dy);
    for (int v = 0; v < 4; ++v) gfx_quad_set_color(v, &quad, r, g, b, s.a);
    gfx_quad_set_uv(&quad, s.src_x, s.src_y, s.w, s.h);
    gfx_push_quad(&quad, texture);
    gfx_advance_depth();
}

}  // namespace

void txt_recolour_base_glyphs(int first, int end, u32 colour) {
    if (first < 0) first = 0;
    if (end > kGlyphSpriteCount) end = kGlyphSpriteCount;
    // No colour code gives the read colour, and "cw" gives the base colour, so a
    // glyph in white or the read colour is one of the text's own.
    for (int n = first; n < end; ++n) {
        Sprite& s = g_sprites[kGlyphFirstSprite + n];
        if (!has_rgb(s, kTextWhite) && !has_rgb(s, kTextReadColour)) continue;
        set_sprite_colour(s, colour);
    }
}

void gfx_draw_glyph_sprites() {
    const bool hurry = fast_forward();
    for (int sprite = kGlyphFirstSprite + kGlyphSpriteCount - 1; sprite >= kGlyphFirstSprite; --sprite) {
        Sprite& s = g_sprites[sprite];
        if (hurry) s.glyph_delay = 0;
        if (s.glyph_delay != 0) {
            s.glyph_delay = static_cast<s16>(s.glyph_delay - 1);
            g_text_appearing = 1;
            continue;
        }
        if (s.active == 0) continue;
        s.a = static_cast<u8>(s.a + 16 >= 256 ? 255 : s.a + 16);
        PlatTexture* texture = s.picture_slot >= 0 && s.picture_slot < kGlyphPageCount ? g_glyph_textures[s.picture_slot] : nullptr;
        push_glyph_quad(s, 2, 2, 0, 0, 0, texture);
        push_glyph_quad(s, 0, 0, s.r, s.g, s.b, texture);
    }
}
