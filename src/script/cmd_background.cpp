// The background commands, the black-out, the screen fades and the scene clear.
#include "gfx/gfx_parts.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_sprites.h"
#include "script/vm_background.h"
#include "script/vm_char_slots.h"
#include "script/vm_commands.h"
#include "script/vm_game_state.h"
#include "script/vm_operand.h"
#include "script/vm_scene_filter.h"
#include "script/vm_slot_records.h"
#include "script/vm_transition.h"

namespace {

constexpr int kFixedPlateSprite = 601;
constexpr int kGridPlateSprite = 602;
constexpr int kDefaultFadeMs = 500;
constexpr u16 kWhiteBoxSelector = 201;
constexpr u16 kFirstCoverSelector = 230;  // blinds 230-233 and strips 234-237 bring the cover in
constexpr u16 kLastCoverSelector = 237;
constexpr int kCoverPicture = 60029;
// The message window's pieces that the fade-out removes: name box, window, mode
// marks, the five buttons, the bar and the highlight.
constexpr int kWindowSprites[] = {604, 605, 584, 585, 608, 609, 610, 611, 612, 615, 614, 613};

int frames_of(int ms) { return ms * 60 / 1000; }

// Covers the stage with a box on sprite 607 that fades in, white or black.
void cover_with_box(int ms, int grey) {
    gfx_start_fill_fade(kSceneClearSprite, ms, 0, 255);
    gfx_set_sprite_grey(kSceneClearSprite, grey);
    gfx_wait_sprite_effect(kSceneClearSprite);
}

// Brings the cover picture in over the stage with blinds or strips.
void cover_with_picture(u16 selector, int ms) {
    gfx_load_picture_filtered(kBackgroundPictureSlot, kCoverPicture, kFilterNone);
    gfx_set_sprite(kSpriteBackground, 0, 0, 640, 480, kBackgroundPictureSlot, 0, 0);
    vm_start_background_transition(selector, ms);
    gfx_wait_sprite_effect(kSpriteBackground);
}

}  // namespace

void cmd_bg() { vm_change_background(g_colour_filter); }

void cmd_bg_noplates() {
    vm_change_background(g_colour_filter);
    gfx_clear_sprite(kGridPlateSprite);
    gfx_clear_sprite(kFixedPlateSprite);
}

void cmd_black() {
    gfx_clear_all_sprites();
    gfx_fade_out_to_black(1);
    // With every sprite gone, records left behind would make a later command that
    // names the same picture a no-op on the empty stage, and shown animation slots
    // would bring their characters back. So the stage is emptied for real.
    vm_clear_char_slots();
    if (vm_recorded_picture(kBackgroundPictureSlot) != 0) {
        vm_clear_record(kBackgroundPictureSlot);
        gfx_release_picture_slot(kBackgroundPictureSlot);
    }
}

void cmd_fade_in() { gfx_fade_in_from_black(frames_of(vm_read_optional_ms(kDefaultFadeMs))); }

void cmd_fade_out() {
    gfx_fade_out_to_black(frames_of(vm_read_optional_ms(kDefaultFadeMs)));
    gfx_hide_parts(0, g_game_state.parts_count);
    g_game_state.parts_count = 0;
    for (int sprite : kWindowSprites) gfx_clear_sprite(sprite);
}

void cmd_scene_clear() {
    u16 selector = 0;
    if (vm_selector_follows()) selector = static_cast<u16>(vm_fetch_operand() >> 16);
    int ms = vm_read_optional_ms(kDefaultFadeMs);
    // Picture slot 0 never holds a picture: the sprite shows nothing until it is a box.
    gfx_set_sprite(kSceneClearSprite, 0, 0, 640, 480, 0, 0, 0);
    if (selector >= kFirstCoverSelector && selector <= kLastCoverSelector) cover_with_picture(selector, ms);
    else cover_with_box(ms, selector == kWhiteBoxSelector ? 255 : 0);
    vm_clear_char_slots();
    vm_clear_record(kBackgroundPictureSlot);
    gfx_clear_sprite(kSpriteBackground);
    gfx_release_picture_slot(kBackgroundPictureSlot);
}
