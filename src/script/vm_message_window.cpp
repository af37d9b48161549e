// The message window's pieces: frame, fills, buttons, name box, mode marks and
// the visibility of a page; shared by the message wait and the choice list.
#include <cstring>

#include "app/app_system_file.h"
#include "gfx/gfx_parts.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_layout.h"
#include "input/inp_mouse.h"
#include "script/vm_game_state.h"
#include "script/vm_message.h"

namespace {

// Size of a frame tile, both as it is placed on screen and as it is cut from the system sheet.
constexpr int kTile = 40;
constexpr int kButtonX = 144, kButtonY = 464, kButtonW = 96, kButtonH = 16, kButtonCount = 5;
constexpr int kButtonSourceY = 254;
constexpr int kNameBoxMin = 206, kNameBoxMax = 414;
constexpr int kSkipMarkSourceY = 88, kAutoMarkSourceY = 122;
constexpr int kSkipButtonMarkX = 146, kAutoButtonMarkX = 242;

// Sets the sprite up with picture slot 0, turns it into a fill, then applies the ARGB tint.
void place_tinted_fill(int sprite, int x, int y, int w, int h, int a, int r, int g, int b) {
    gfx_set_sprite(sprite, x, y, w, h, 0, 0, 0);
    gfx_make_fill_sprite(sprite);
    gfx_set_sprite_argb(sprite, a, r, g, b);
}

// The mode's cell from the system sheet at source_y, a fill in the window's alpha behind it, and
// an opaque green bar over that mode's button.
void draw_mode_marks(int source_y, int button_mark_x) {
    gfx_set_sprite(kSpriteModeMark, 572, 296, 52, 34, kSystemSheetSlot, 262, source_y);
    vm_place_fill(kSpriteModeMarkFill, 574, 298, 48, 30, g_system_record.window_alpha);
    place_tinted_fill(kSpriteModeButtonMark, button_mark_x, kButtonY, 92, kButtonH, 255, 0, 255, 0);
}

// Counters come from the game record, which scripts can change: never past the sprite ranges.
int clamped(int count, int max) { return count < 0 ? 0 : count > max ? max : count; }

}  // namespace

void vm_place_fill(int sprite, int x, int y, int w, int h, int alpha) { place_tinted_fill(sprite, x, y, w, h, alpha, 0, 0, 0); }

// glyph_count is zeroed only after the glyphs are hidden, so every glyph that was shown is
// covered.
void vm_clear_page_text() {
    txt_hide_glyphs(0, g_game_state.glyph_count);
    g_game_state.glyph_count = 0;
    g_game_state.message_done = 0;
    g_game_state.name_shown = 0;
    std::memset(g_game_state.name_text, 0, sizeof g_game_state.name_text);
    std::memset(g_game_state.message_text, 0, sizeof g_game_state.message_text);
}

// Beyond the text, this drops the name's place, the frame parts and both fills; vm_clear_page_text
// alone keeps the window standing.
void vm_clear_message_page() {
    vm_clear_page_text();
    g_page_name_place = TextPlace{};
    gfx_hide_parts(0, g_game_state.parts_count);
    g_game_state.parts_count = 0;
    gfx_clear_sprite(kSpriteNameFill);
    gfx_clear_sprite(kSpriteWindowFill);
}

// Frame parts first, then the fill inside them, then the five buttons cut side by side from sheet
// row 254, then a bar fill spanning all five (480 px).
void vm_build_message_window() {
    const int alpha = g_system_record.window_alpha;
    gfx_build_parts(16, 330, 608, 134, kSystemSheetSlot, 0, 0, kTile, kTile, PARTS_FRAME, 0);
    vm_place_fill(kSpriteWindowFill, 21, 334, 598, 126, alpha);
    for (int i = 0; i < kButtonCount; ++i)
        gfx_set_sprite(kSpriteFirstButton + i, kButtonX + kButtonW * i, kButtonY, kButtonW, kButtonH, kSystemSheetSlot,
                       kButtonW * i, kButtonSourceY);
    vm_place_fill(kSpriteButtonBar, kButtonX, kButtonY, kButtonW * kButtonCount, kButtonH, alpha);
}

// name_length / 2 counts two-byte characters at 26 px each plus 24 px of margin: 20 bytes give
// 284, 4 bytes give 76, raised to 206, and 32 bytes give 440, cut to 414.
int vm_name_box_width(int name_length) {
    int w = name_length / 2 * 26 + 24;
    return w < kNameBoxMin ? kNameBoxMin : w > kNameBoxMax ? kNameBoxMax : w;
}

void vm_build_name_box(int name_length) {
    int w = vm_name_box_width(name_length);
    gfx_build_parts(16, 290, w, kTile, kSystemSheetSlot, 262, 0, kTile, kTile, PARTS_COLUMNS, 0);
    // The fill sits 2 px inside the box on each side: w - 4 wide and 36 of the 40 px high.
    vm_place_fill(kSpriteNameFill, 18, 292, w - 4, 36, g_system_record.window_alpha);
}

// One row of five 96 x 16 cells with no gaps, so it returns 0 to 4 as in MessageButton.
int vm_button_under_pointer() {
    return inp_hit_test_grid(kButtonX, kButtonY, kButtonW, kButtonH, kButtonW, kButtonH, kButtonCount, 1);
}

void vm_highlight_button(int button) {
    // Offset 2 px and 92 px wide like the mode bar; half-alpha reddish tint.
    place_tinted_fill(kSpriteButtonHighlight, kButtonX + 2 + kButtonW * button, kButtonY, 92, kButtonH, 128, 255, 128, 128);
}

void vm_clear_mode_marks() {
    gfx_clear_sprite(kSpriteModeMark);
    gfx_clear_sprite(kSpriteModeMarkFill);
    gfx_clear_sprite(kSpriteModeButtonMark);
}

void vm_draw_skip_marks() { draw_mode_marks(kSkipMarkSourceY, kSkipButtonMarkX); }
void vm_draw_auto_marks() { draw_mode_marks(kAutoMarkSourceY, kAutoButtonMarkX); }

// Glyph sprites count up from kGlyphFirstSprite while part sprites count down from
// kPartsLastSprite.
void vm_set_page_active(int on) {
    int glyphs = clamped(g_game_state.glyph_count, kGlyphSpriteCount);
    for (int n = 0; n < glyphs; ++n) gfx_set_sprite_active(kGlyphFirstSprite + n, on);
    int parts = clamped(g_game_state.parts_count, kPartsMax);
    for (int k = 0; k < parts; ++k) gfx_set_sprite_active(kPartsLastSprite - k, on);
}

void vm_set_sprites_active(const int* sprites, int count, int on) {
    for (int i = 0; i < count; ++i) gfx_set_sprite_active(sprites[i], on);
}
