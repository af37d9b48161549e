// The record of one running game, kept whole in saves, the quick slot and rollback.
#pragma once

#include <cstddef>

#include "gfx/gfx_anims.h"
#include "gfx/gfx_sprites.h"
#include "plat_types.h"

constexpr int kChoiceSlots = 12;
constexpr int kChoiceTextBytes = 40;
constexpr int kCallStackDepth = 128;
constexpr int kGameVarCount = 1024;
constexpr int kVoiceCounterRows = 31;
constexpr int kSceneSpriteCount = 15;    // sprites 640 to 654
constexpr int kSceneSpriteBytes = 48;
static_assert(sizeof(Sprite) == kSceneSpriteBytes);
constexpr int kSceneAnimCount = 3;       // animation slots 1 to 3
constexpr int kSceneAnimBytes = 76;
constexpr int kLastGameVarIndex = 1722;  // the last 16-bit word of the record, counted from game_vars

// Byte for byte the layout of a save file's game part: no pointers, fixed offsets.
struct GameState {
    u8 message_done;                                  // 1 once the current message's wait has ended
    u8 name_shown;                                    // 1 after a speaker name, 0 after a message
    u8 choice_menu_open;                              // 1 while the choice list is on screen
    u8 choice_count;                                  // filled choice slots, 0-12
    char choice_text[kChoiceSlots][kChoiceTextBytes]; // Shift-JIS, NUL-terminated
    u32 choice_target[kChoiceSlots];                  // byte offsets in the current script
    u16 choice_id[kChoiceSlots];                      // seen-bit id of each choice
    u8 saved_time[6];                                 // year % 256, month, day, hour, minute, second
    u8 grid_plate[2];                                 // group and index of the grid plate
    char stored_text[40];                             // kept by the store-text command
    s16 slot_picture[32];                             // picture shown per picture slot (0 none); 0-15 used
    // Colour filter each slot's picture was loaded with (0-15). Entry 31 holds a
    // full-screen page's choice count + 1 (0: not kept, the old byte 3599 rule).
    u8 slot_filter[32];
    u8 colour_filter;                                 // copy of g_colour_filter
    u8 fs_mode;                                       // 1 while full-screen text mode is on
    u8 fs_centre;                                     // 1 while full-screen lines are centred
    u8 pad_703;
    u16 script_no;                                    // entry number of the loaded script
    u8 pad_706[2];
    u32 pc;                                           // byte offset of the next unit
    u16 call_script[kCallStackDepth];                 // call stack: scripts to return to
    u32 call_pc[kCallStackDepth];                     // call stack: offsets to return to
    u16 call_depth;                                   // entries on the call stack, 0-128
    s16 game_vars[kGameVarCount];                     // the game variables
    u16 voice_no;                                     // voice of the current line (0 none)
    u16 voice_counter[kVoiceCounterRows];             // next voice number per speaker-table row
    u16 pending_voice;                                // voice for the next unlisted speaker
    u16 lipsync_frames;                               // frames per mouth frame (0: the animation's own)
    u8 lipsync_slots;                                 // bit 0 slot 1, bit 1 slot 2, bit 2 slot 3
    u8 pad_3599;                                      // a page's choice count in saves made before slot_filter[31] kept it
    u16 message_id;                                   // seen-bit id of the current message
    u16 glyph_count;                                  // glyph sprites in use
    u16 parts_count;                                  // part sprites in use
    u8 se1_loop;                                      // loop flag of the last effect on channel 1
    u8 se0_loop;                                      // loop flag of the last effect on channel 0
    u16 bgm_no;                                       // BGM playing (0 none)
    u16 se1_no;                                       // last effect on channel 1 (0 after a stop)
    u16 se0_no;                                       // last effect on channel 0 (0 after a stop)
    u16 reserved_3614;
    u8 particle_kind;                                 // running weather effect, 0 none, 1-6
    u8 pad_3617[3];
    u32 restore_pc;                                   // where a restored game resumes
    char name_text[32];                               // speaker name on screen, NUL-terminated
    char message_text[320];                           // message on screen, NUL-terminated
    u8 plate2_shown;                                  // grid plate (sprite 602) active at capture
    u8 plate1_shown;                                  // fixed plate (sprite 601) active at capture
    u8 pad_3978[2];
    Sprite scene_sprites[kSceneSpriteCount];                 // sprites 640-654, byte for byte
    AnimSlot scene_anims[kSceneAnimCount];                   // animation slots 1-3
};

static_assert(sizeof(GameState) == 4928);
static_assert(offsetof(GameState, message_done) == 0);
static_assert(offsetof(GameState, name_shown) == 1);
static_assert(offsetof(GameState, choice_menu_open) == 2);
static_assert(offsetof(GameState, choice_count) == 3);
static_assert(offsetof(GameState, choice_text) == 4);
static_assert(offsetof(GameState, choice_target) == 484);
static_assert(offsetof(GameState, choice_id) == 532);
static_assert(offsetof(GameState, saved_time) == 556);
static_assert(offsetof(GameState, grid_plate) == 562);
static_assert(offsetof(GameState, stored_text) == 564);
static_assert(offsetof(GameState, slot_picture) == 604);
static_assert(offsetof(GameState, slot_filter) == 668);
static_assert(offsetof(GameState, colour_filter) == 700);
static_assert(offsetof(GameState, fs_mode) == 701);
static_assert(offsetof(GameState, fs_centre) == 702);
static_assert(offsetof(GameState, pad_703) == 703);
static_assert(offsetof(GameState, script_no) == 704);
static_assert(offsetof(GameState, pad_706) == 706);
static_assert(offsetof(GameState, pc) == 708);
static_assert(offsetof(GameState, call_script) == 712);
static_assert(offsetof(GameState, call_pc) == 968);
static_assert(offsetof(GameState, call_depth) == 1480);
static_assert(offsetof(GameState, game_vars) == 1482);
static_assert(offsetof(GameState, voice_no) == 3530);
static_assert(offsetof(GameState, voice_counter) == 3532);
static_assert(offsetof(GameState, pending_voice) == 3594);
static_assert(offsetof(GameState, lipsync_frames) == 3596);
static_assert(offsetof(GameState, lipsync_slots) == 3598);
static_assert(offsetof(GameState, pad_3599) == 3599);
static_assert(offsetof(GameState, message_id) == 3600);
static_assert(offsetof(GameState, glyph_count) == 3602);
static_assert(offsetof(GameState, parts_count) == 3604);
static_assert(offsetof(GameState, se1_loop) == 3606);
static_assert(offsetof(GameState, se0_loop) == 3607);
static_assert(offsetof(GameState, bgm_no) == 3608);
static_assert(offsetof(GameState, se1_no) == 3610);
static_assert(offsetof(GameState, se0_no) == 3612);
static_assert(offsetof(GameState, reserved_3614) == 3614);
static_assert(offsetof(GameState, particle_kind) == 3616);
static_assert(offsetof(GameState, pad_3617) == 3617);
static_assert(offsetof(GameState, restore_pc) == 3620);
static_assert(offsetof(GameState, name_text) == 3624);
static_assert(offsetof(GameState, message_text) == 3656);
static_assert(offsetof(GameState, plate2_shown) == 3976);
static_assert(offsetof(GameState, plate1_shown) == 3977);
static_assert(offsetof(GameState, pad_3978) == 3978);
static_assert(offsetof(GameState, scene_sprites) == 3980);
static_assert(offsetof(GameState, scene_anims) == 4700);
static_assert(sizeof(AnimSlot) == kSceneAnimBytes);

// The live record; game thread only.
extern GameState g_game_state;

// Game variable i as the i-th 16-bit word from the first game variable:
// 0-1023 are game_vars, 1024-1722 the engine words that follow them.
// The caller keeps i within 0..kLastGameVarIndex.
s16 vm_game_word_get(int index);
void vm_game_word_set(int index, s16 value);
