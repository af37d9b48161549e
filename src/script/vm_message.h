// Speaker names and messages in the message window, and the window pieces
// that the message wait and the choice list share.
#pragma once

#include "gfx/txt_text_errors.h"
#include "plat_types.h"

// Per run (cleared at a new game and after every load, see vm_reset_game and the rebuild).
extern u8 g_skip_mode;  // nonzero while skip mode runs
extern u8 g_auto_mode;  // nonzero while auto mode runs
// While 1, Ctrl held neither skips nor advances a message; set whenever the wait
// comes back from another screen or a mode change, cleared by a new Ctrl press.
// Kept from one message to the next.
extern u8 g_skip_hold;
// Glyph numbers of the message text on screen, for recolouring it later.
extern s32 g_message_glyph_first;
extern s32 g_message_glyph_end;
// Where the page's name was shown from, until the page's message is shown.
extern TextPlace g_page_name_place;

// Sprites of the message window.
constexpr int kSpriteModeMark = 584;
constexpr int kSpriteModeMarkFill = 585;
constexpr int kSpritePlateFixed = 601;
constexpr int kSpritePlateGrid = 602;
constexpr int kSpriteWaitIcon = 603;
constexpr int kSpriteNameFill = 604;
constexpr int kSpriteWindowFill = 605;
constexpr int kSpriteFirstButton = 608;  // 608-612: skip, auto, quick save, quick load, menu
constexpr int kSpriteButtonHighlight = 613;
constexpr int kSpriteButtonBar = 614;
constexpr int kSpriteModeButtonMark = 615;
constexpr int kSystemSheetSlot = 10;  // picture slot of system picture 30001

enum MessageButton : int {
    BUTTON_SKIP = 0,
    BUTTON_AUTO = 1,
    BUTTON_QUICK_SAVE = 2,
    BUTTON_QUICK_LOAD = 3,
    BUTTON_MENU = 4,
};

// Picks GameState.voice_no for the line from the speaker table (name, length in bytes).
void vm_match_speaker(const char* name, int length);
void vm_show_name();
void vm_show_message();

// Window pieces (vm_message_window.cpp).
// Hides the page's glyphs and parts, forgets its name and message, clears both fills.
void vm_clear_message_page();
// Hides the page's glyphs and empties its name and message texts (both page kinds).
void vm_clear_page_text();
// The window frame and fill, the five buttons and the button bar.
void vm_build_message_window();
// The name box for a written name of name_length bytes (width 206-414).
void vm_build_name_box(int name_length);
int vm_name_box_width(int name_length);
// The button under the pointer (0-4), or -1.
int vm_button_under_pointer();
void vm_highlight_button(int button);
void vm_clear_mode_marks();
void vm_draw_skip_marks();
void vm_draw_auto_marks();
// Marks the glyph and part sprites in use, then the listed sprites, active or not.
void vm_set_page_active(int on);
void vm_set_sprites_active(const int* sprites, int count, int on);
// A black fill sprite of the given alpha.
void vm_place_fill(int sprite, int x, int y, int w, int h, int alpha);

// Scans the text run at GameState.pc that ends in end_a or end_b (or a NUL
// step): returns its first byte and its length, and moves GameState.pc to the
// next unit. A run that leaves the script stops it.
const char* vm_scan_text_run(u8 end_a, u8 end_b, int* length);
// Names a text of the script buffer for the layout's diagnostics, by the
// script and the byte it starts at ("script 3, the message at 1204"), and
// returns that place (unplaced when the text is not in the script buffer).
TextPlace vm_name_script_text(u8 owner, const char* what, const char* text);
// The place a restored page's name or message (owner TEXT_RESTORED_NAME or
// TEXT_RESTORED_MESSAGE) is known by: its script and the page's message id,
// all that the record keeps of where its copies came from.
TextPlace vm_restored_text_place(u8 owner);
// Reads a text operand at GameState.pc (pc left at its first byte, see
// vm_fetch_operand); any other operand stops the script, naming the command.
u32 vm_fetch_text_operand(const char* command);
// Bytes of text (length bytes) that fit a field of capacity bytes with its NUL,
// cut so that no two-byte character is split.
int vm_fit_text(const char* text, int length, int capacity);
// Copies what fits of the text into the field, NUL-terminated; returns the bytes kept.
int vm_store_text(char* field, int capacity, const char* text, int length);
// Length of the NUL-terminated text held in a field of capacity bytes (never past it).
int vm_field_text_length(const char* field, int capacity);
