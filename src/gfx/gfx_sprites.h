// The sprite table: the Sprite record, sprite kinds and numbers, setters,
// effect starters, the waits for effects and the blocking screen fades.
#pragma once

#include <cstddef>

#include "plat_types.h"

// How the renderer draws a sprite each frame (the effect kinds advance themselves).
enum SpriteKind : u8 {
    SPRITE_PICTURE = 0,
    SPRITE_FILL = 1,
    SPRITE_MOVE_X = 2,
    SPRITE_GREY_RAMP = 3,
    SPRITE_WIPE_X = 4,
    SPRITE_NOTHING = 5,
    SPRITE_FADE_OUT_RELEASE = 6,
    SPRITE_CROSSFADE = 7,
    SPRITE_FILL_FADE = 8,
    SPRITE_WIPE_Y = 9,
    SPRITE_MASK = 10,
    SPRITE_BLINDS = 11,
    SPRITE_STRIPS = 12,
};

// One screen element. Sprites 640 to 654 are stored byte for byte in saves.
struct Sprite {
    u8 active;          // 0: not drawn
    u8 kind;            // SpriteKind
    s16 glyph_delay;    // glyph sprites: frames before the glyph fades in
    s16 effect_running; // nonzero while a timed effect runs
    s16 x, y;           // screen position of the top-left corner
    s16 src_x, src_y;   // source rectangle in the picture
    s16 w, h;           // size on screen and of the source (no scaling)
    u8 a, r, g, b;      // alpha and colour multipliers
    s16 param[7];       // effect parameters, by kind
    s16 soft_edge_side; // wipes: 1 right, 2 left, 3 bottom, 4 top
    u8 pad0[2];
    s32 picture_slot;   // picture slot 0-15; glyph sprites: glyph texture index
    u8 use_pending;     // draw from the slot's pending tile set
    u8 pad1[3];
};
static_assert(sizeof(Sprite) == 48);
static_assert(offsetof(Sprite, active) == 0);
static_assert(offsetof(Sprite, kind) == 1);
static_assert(offsetof(Sprite, glyph_delay) == 2);
static_assert(offsetof(Sprite, effect_running) == 4);
static_assert(offsetof(Sprite, x) == 6);
static_assert(offsetof(Sprite, y) == 8);
static_assert(offsetof(Sprite, src_x) == 10);
static_assert(offsetof(Sprite, src_y) == 12);
static_assert(offsetof(Sprite, w) == 14);
static_assert(offsetof(Sprite, h) == 16);
static_assert(offsetof(Sprite, a) == 18);
static_assert(offsetof(Sprite, r) == 19);
static_assert(offsetof(Sprite, g) == 20);
static_assert(offsetof(Sprite, b) == 21);
static_assert(offsetof(Sprite, param) == 22);
static_assert(offsetof(Sprite, soft_edge_side) == 36);
static_assert(offsetof(Sprite, picture_slot) == 40);
static_assert(offsetof(Sprite, use_pending) == 44);

// Sprite numbers and their roles.
constexpr int kSpriteCount = 865;
constexpr int kSpriteFadeBox = 0;
constexpr int kSpriteMessagePicture = 12;
constexpr int kSpriteFirstGlyph = 64;
constexpr int kSpriteGlyphEnd = 384;
constexpr int kSpriteFirstFrontEnd = 384;
constexpr int kSpriteFirstPart = 448;
constexpr int kSpriteFirstInterface = 576;
constexpr int kSpriteFirstCharacter = 640;
constexpr int kSpriteFirstCharacterLayer = 641;
constexpr int kSpriteLastCharacterLayer = 652;
constexpr int kSpriteNeverDrawn = 653;
constexpr int kSpriteBackground = 654;
constexpr int kSpriteFirstParticle = 655;
constexpr int kSpriteFirstRearParticle = 760;
constexpr int kSpriteMaskOverlay = 606;
constexpr int kStripCount = 20;

// Program lifetime; cleared by gfx_clear_all_sprites.
extern Sprite g_sprites[kSpriteCount];
// Effects ignore every skip condition while nonzero (set around a few screens).
extern u8 g_effects_unskippable;
// Per-strip progress of the one strips effect (zeroed by its starter).
extern u16 g_strip_progress[kStripCount];
// Set once a background transition drew the character layers this frame.
extern u8 g_character_layers_drawn;

// Setters (take effect at the next drawn frame). Numbers outside 0-864 are ignored.
void gfx_set_sprite(int sprite, int x, int y, int w, int h, int picture_slot, int src_x, int src_y);
void gfx_clear_sprite(int sprite);
void gfx_clear_all_sprites();
void gfx_move_sprite(int sprite, int x, int y);
void gfx_set_sprite_argb(int sprite, int a, int r, int g, int b);
void gfx_set_sprite_grey(int sprite, int v);
void gfx_set_sprite_alpha(int sprite, int a);
void gfx_set_sprite_active(int sprite, int on);
void gfx_make_fill_sprite(int sprite);
int gfx_sprite_effect_running(int sprite);
void gfx_wait_sprite_effect(int sprite);
void gfx_set_glyphs_argb(int first, int end, int a, int r, int g, int b);
void gfx_set_effects_unskippable(int on);

// Effect starters: record the effect; it runs in the following frames.
void gfx_start_grey_ramp(int sprite, int ms, s16 from, s16 to);
void gfx_start_fill_fade(int sprite, int ms, s16 from, s16 to);
void gfx_start_mask_transition(int sprite, int ms, s16 from, s16 to);
void gfx_start_wipe_x(int sprite, int ms, s16 from, s16 to);
void gfx_start_wipe_y(int sprite, int ms, s16 from, s16 to);
void gfx_start_fade_out_release(int sprite, int ms);
void gfx_start_crossfade(int sprite, int ms);
void gfx_start_blinds(int sprite, int orientation, int pitch, int ms);
void gfx_start_strips(int sprite, int orientation, int ignored, int ms);

// Blocking fades on sprite 0 (step frames themselves; never skipped).
void gfx_screen_fade(int from_alpha, int to_alpha, int frames);
void gfx_fade_out_to_black(int frames);
void gfx_fade_in_from_black(int frames);

// Frames of a duration in milliseconds (at least one).
int gfx_ms_to_frames(int ms);
