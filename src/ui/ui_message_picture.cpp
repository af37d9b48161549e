// The message-picture box: message n's cell of its sheet in picture slot 8 on
// sprite 12, waiting for Enter or a click. Without the sheet the player is still
// told: one line, and a plain box with the message's text.
#include "ui/ui_message_picture.h"

#include <cstdlib>
#include <cstring>

#include "app/app_frame.h"
#include "content/arc_loader.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_sprites.h"
#include "gfx/txt_layout.h"
#include "input/inp_keys.h"
#include "plat_log.h"
#include "script/vm_game_state.h"
#include "script/vm_interp.h"
#include "ui/ui_scene_backup.h"
#include "ui/ui_run_state.h"

namespace {

constexpr int kMessageSheetSlot = 8;
constexpr int kFirstMessageSheet = 31001;  // sheet of messages 0-3; four messages a sheet
constexpr int kBoxX = 128, kBoxY = 112;

// "セーブできませんでした。"
constexpr char kSaveFailedText[] =
    "\x83\x5a\x81\x5b\x83\x75\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42";
// "ロードできませんでした。"
constexpr char kLoadFailedText[] =
    "\x83\x8d\x81\x5b\x83\x68\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42";

// The plain box lies on the topmost front-end sprite, under the glyphs that carry
// its text; what those sprites held is put back when the box closes.
constexpr int kPlainBoxSprite = kSpriteFirstFrontEnd;
constexpr int kTextInset = 24;

struct CoveredSprites {
    Sprite glyphs_and_box[kSpriteGlyphEnd - kSpriteFirstGlyph + 1];  // 64-383 and the box's 384
    u16 glyph_count;
};
CoveredSprites g_covered;  // per box

// Fills slot 8 with message n's sheet; false when the content has no sheet or
// it could not be loaded (a damaged one is reported by the loader).
bool load_message_sheet(int n) {
    const int number = ui_message_sheet_number(n);
    u32 size = 0;
    s32 owned = 0;
    void* probe = arc_load_resource(RESOURCE_PICTURE, number, &size, &owned, nullptr);
    if (owned != 0) std::free(probe);
    if (probe == nullptr || size == 0) return false;  // absent: no error box, the text says it
    gfx_load_picture(kMessageSheetSlot, number);
    const bool loaded = g_picture_slots[kMessageSheetSlot].pending.tiles[0] != nullptr;
    gfx_flip_picture_slot(kMessageSheetSlot);
    return loaded;
}

// A dark box with the message's text centred on it (at most 12 characters a line).
void show_plain_box(const char* text) {
    std::memcpy(g_covered.glyphs_and_box, &g_sprites[kSpriteFirstGlyph], sizeof g_covered.glyphs_and_box);
    g_covered.glyph_count = g_game_state.glyph_count;
    txt_hide_glyphs(0, kGlyphSpriteCount);
    g_game_state.glyph_count = 0;
    gfx_set_sprite(kPlainBoxSprite, kBoxX, kBoxY, kMessageCellWidth, kMessageCellHeight, 0, 0, 0);
    gfx_make_fill_sprite(kPlainBoxSprite);
    gfx_set_sprite_argb(kPlainBoxSprite, 224, 16, 24, 48);
    const int length = vm_sjis_length(text);
    const int width = kMessageCellWidth - 2 * kTextInset;
    const int cells = length / 2 < width / kTextCellPitch ? length / 2 : width / kTextCellPitch;
    const int line_width = cells * kTextCellPitch;
    txt_layout_message(text, length, kBoxX + (kMessageCellWidth - line_width) / 2, kBoxY + kMessageCellHeight / 2 - 16,
                       width, kTextWhite, 0);
}

void remove_plain_box() {
    std::memcpy(&g_sprites[kSpriteFirstGlyph], g_covered.glyphs_and_box, sizeof g_covered.glyphs_and_box);
    g_game_state.glyph_count = g_covered.glyph_count;
}

}  // namespace

int ui_message_sheet_number(int n) { return kFirstMessageSheet + n / 4; }
int ui_message_cell_x(int n) { return n % 4 / 2 * kMessageCellWidth; }
int ui_message_cell_y(int n) { return n % 4 % 2 * kMessageCellHeight; }

const char* ui_message_text(int n) {
    switch (n) {
    case kMessageSaveFailed: return kSaveFailedText;
    case kMessageLoadFailed: return kLoadFailedText;
    default: return nullptr;
    }
}

int ui_show_message_picture(int n) {
    if (n < 0) n = 0;
    const bool sheet = load_message_sheet(n);
    const char* text = ui_message_text(n);
    if (sheet) {
        gfx_set_sprite(kSpriteMessagePicture, kBoxX, kBoxY, kMessageCellWidth, kMessageCellHeight, kMessageSheetSlot,
                       ui_message_cell_x(n), ui_message_cell_y(n));
    } else if (text != nullptr) {
        plat_printf("VIS%05d message sheet not loaded: message %d shown as text: %s\n", ui_message_sheet_number(n), n,
                    text);
        show_plain_box(text);
    } else {
        plat_printf("VIS%05d message sheet not loaded: message %d\n", ui_message_sheet_number(n), n);
    }
    do {
        app_frame_step();
    } while ((g_input_pressed & INP_ENTER) == 0);
    gfx_clear_sprite(kSpriteMessagePicture);
    if (!sheet && text != nullptr) remove_plain_box();
    gfx_release_picture_slot(kMessageSheetSlot);
    app_frame_step();
    app_frame_step();
    return 1;
}

void ui_reset_message_picture_state() { reset_to_first_start(g_covered); }
