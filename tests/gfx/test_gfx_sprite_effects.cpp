// Sprite setters, effect starters and drawers frame by frame: durations,
// the skip rule, strips order, fade-out release and the screen fades.
#include "input/inp_mouse.h"
#include "gfx/gfx_scene_fixture.h"
#include "gfx/gfx_sprite_draw.h"

namespace {

// Fixture for every test below: slot 4 gets shown tiles filled with 0 and pending tiles filled
// with 6, sprite 654 covers the 640 x 480 screen from slot 4, and sprite 400 is a 100 x 100 fill
// sprite on slot 0, so each test starts with a transition target and a fade target ready.
class SpriteEffects : public GfxScene {
protected:
    void SetUp() override {
        GfxScene::SetUp();
        fill_tiles(g_picture_slots[4].shown, 0);
        fill_tiles(g_picture_slots[4].pending, 6);
        // Arguments run sprite number, x, y, width, height, picture slot, then two more; the tests
        // below read x, y, w, h and the slot's tiles back from these.
        gfx_set_sprite(654, 0, 0, 640, 480, 4, 0, 0);
        gfx_set_sprite(400, 0, 0, 100, 100, 0, 0, 0);
        gfx_make_fill_sprite(400);
    }
    // Draws frames until the sprite's effect ends; the number of frames drawn.
    int frames_until_done(int n, int limit = 2000) {
        int frames = 0;
        // The limit keeps an effect that never ends from hanging the test; reaching it returns the
        // limit itself, which callers compare against 2000.
        while (g_sprites[n].effect_running != 0 && frames < limit) {
            gfx_render_frame();
            ++frames;
        }
        return frames;
    }
};

// The table's steps fit a frame count of ms × 60 / 1000 truncated (33 ms is one frame, 34 ms two)
// and a step of (to − from) / frames; the drawn count is the frames needed to reach to, clamped,
// plus one frame in which the effect ends, e.g. 34 ms: 127, 254, 255, end = 4.
TEST_F(SpriteEffects, DurationsBecomeFramesAndEndOneFrameLater) {
    struct Case {
        int ms;
        s16 from, to;
        s16 step;
        int frames;  // drawn frames until the effect has ended
    } cases[] = {
        {17, 0, 255, 255, 2},  {33, 0, 255, 255, 2}, {34, 0, 255, 127, 4},
        {0, 0, 255, 255, 2},   // zero frames are taken as one
        {1000, 0, 255, 4, 65}, // 60 frames: step 4, 64 drawing frames and the end
        {100, 255, 255, -1, 1},  // from = to: step -1, ends at once with alpha 255
    };
    // Each row reuses sprite 400 only after frames_until_done has ended the previous effect, so no
    // starter has to wait for a running one.
    for (const Case& k : cases) {
        gfx_start_fill_fade(400, k.ms, k.from, k.to);
        EXPECT_EQ(g_sprites[400].param[2], k.step) << k.ms;
        // A fill fade moves alpha only; the colour stays as gfx_make_fill_sprite left it.
        EXPECT_EQ(g_sprites[400].r, 0);
        EXPECT_EQ(frames_until_done(400), k.frames) << k.ms;
        EXPECT_EQ(g_sprites[400].a, static_cast<u8>(k.to)) << k.ms;
        EXPECT_EQ(g_sprites[400].kind, SPRITE_FILL_FADE);
    }
}

TEST_F(SpriteEffects, StartersRecordTheirParameters) {
    gfx_start_crossfade(654, 17);
    EXPECT_EQ(g_sprites[654].param[0], 255) << "step 510 is cut to 255";
    // The crossfade is run to its end because a starter on a sprite with a running effect first
    // steps frames until that effect ends.
    frames_until_done(654);
    gfx_start_crossfade(654, 1000);
    EXPECT_EQ(g_sprites[654].param[0], 8) << "255 / 60 * 2";
    // Clearing the running flag by hand ends the effect without drawing frames, so the next
    // starter begins at once.
    g_sprites[654].effect_running = 0;
    struct Blinds {
        int pitch, ms;
        s16 want_pitch, want_step;
    } blinds[] = {{7, 1000, 16, 4}, {40, 1000, 32, 8}, {16, 17, 16, 128}, {16, 0, 16, 128}};
    // The rows show the pitch held within 16..32 (7 becomes 16, 40 becomes 32) and a duration of
    // one frame or zero giving a step of 128; every blinds run draws from the pending picture.
    for (const Blinds& b : blinds) {
        gfx_start_blinds(654, 1, b.pitch, b.ms);
        EXPECT_EQ(g_sprites[654].param[0], b.want_pitch) << b.pitch;
        EXPECT_EQ(g_sprites[654].param[1], b.want_step) << b.pitch << " " << b.ms;
        EXPECT_EQ(g_sprites[654].use_pending, 1);
        g_sprites[654].effect_running = 0;
    }
    gfx_set_sprite_alpha(654, 200);
    // The release fade starts from the alpha just set: 200 over 60 frames truncates to a step of
    // 3.
    gfx_start_fade_out_release(654, 1000);
    EXPECT_EQ(g_sprites[654].param[0], 3) << "200 / 60";
    g_sprites[654].effect_running = 0;
    // From 640 to 0 over 60 frames, −640 / 60 truncates toward zero to −10; the wipe starts at its
    // from edge with zero width and keeps the full width in param[3] for its end.
    gfx_start_wipe_x(654, 1000, 640, 0);
    EXPECT_EQ(g_sprites[654].param[2], -10);
    EXPECT_EQ(g_sprites[654].x, 640);
    EXPECT_EQ(g_sprites[654].src_x, 640);
    EXPECT_EQ(g_sprites[654].w, 0);
    EXPECT_EQ(g_sprites[654].param[3], 640) << "saved width";
}

// An inactive sprite is left byte for byte as it was, and neither the starters nor the wait render
// a frame.
TEST_F(SpriteEffects, StarterOnAnInactiveSpriteChangesNothing) {
    gfx_set_sprite(500, 1, 2, 3, 4, 5, 6, 7);
    gfx_set_sprite_active(500, 0);
    Sprite before = g_sprites[500];
    gfx_start_grey_ramp(500, 100, 0, 255);
    gfx_start_wipe_y(500, 100, 0, 255);
    gfx_start_strips(500, 0, 0, 100);
    gfx_wait_sprite_effect(500);
    EXPECT_EQ(std::memcmp(&before, &g_sprites[500], sizeof(Sprite)), 0);
    EXPECT_EQ(headless_frame_count(), 0u);
}

TEST_F(SpriteEffects, NewEffectWaitsForTheRunningOne) {
    gfx_start_fill_fade(400, 17, 0, 255);
    gfx_start_fill_fade(400, 17, 255, 0);  // steps frames until the first has ended
    // The first fade, one frame long, needs two drawn frames to end, so the second starter returns
    // after frame 2 with its own effect set up; waiting for it adds two more.
    EXPECT_EQ(headless_frame_count(), 2u);
    EXPECT_EQ(g_sprites[400].param[0], 255);
    gfx_wait_sprite_effect(400);
    EXPECT_EQ(headless_frame_count(), 4u);
    EXPECT_EQ(g_sprites[400].a, 0);
}

// Each condition ends a skippable effect in the next frame, leaving it at its end alpha 255; with
// the unskippable flag the same frame leaves it running at its starting alpha 0.
TEST_F(SpriteEffects, AnySkipConditionEndsTheEffectInThisFrame) {
    struct Case {
        const char* name;
        void (*arrange)();
    } cases[] = {
        {"Ctrl held", [] { g_input_held = INP_CTRL; }},
        {"Enter pressed", [] { g_input_pressed = INP_ENTER; }},
        {"wheel down", [] {
             // A downward wheel delta of −120 counts once the mouse is polled; the keys that poll
             // may set are cleared so only the wheel state is left to end the effect.
             inp_set_wheel_delta(-120);
             inp_poll_mouse();
             g_input_held = g_input_pressed = 0;
         }},
        {"skip mode", [] { g_skip_mode = 1; }},
        {"effects off", [] { g_system_record.effects_on = 0; }},
    };
    for (const Case& k : cases) {
        for (bool unskippable : {false, true}) {
            gfx_start_fill_fade(400, 1000, 0, 255);
            k.arrange();
            gfx_set_effects_unskippable(unskippable ? 1 : 0);
            gfx_render_frame();
            EXPECT_EQ(g_sprites[400].effect_running != 0, unskippable) << k.name;
            EXPECT_EQ(g_sprites[400].a, unskippable ? 0 : 255) << k.name;
            // Back to normal, and the effect finishes.
            g_input_held = g_input_pressed = 0;
            g_skip_mode = 0;
            g_system_record.effects_on = 1;
            gfx_set_effects_unskippable(0);
            // The mouse is polled again and its keys cleared before the effect runs to its end, so
            // the next run starts from no input.
            inp_poll_mouse();
            g_input_held = g_input_pressed = 0;
            frames_until_done(400);
        }
    }
    g_skip_mode = 2;  // another skip-mode value does not hurry effects
    gfx_start_fill_fade(400, 1000, 0, 255);
    gfx_render_frame();
    EXPECT_NE(g_sprites[400].effect_running, 0);
    g_skip_mode = 0;
}

// With effects off, each of the seven starters still marks its effect running, and the first frame
// ends it with the pending picture out of use and the full 640 x 480 rectangle back.
TEST_F(SpriteEffects, EffectsOffEndEveryKindInItsFirstFrame) {
    g_system_record.effects_on = 0;
    using Start = void (*)();
    const Start starts[] = {
        [] { gfx_start_grey_ramp(654, 1000, 0, 255); },  [] { gfx_start_wipe_x(654, 1000, 0, 640); },
        [] { gfx_start_wipe_y(654, 1000, 480, 0); },     [] { gfx_start_crossfade(654, 1000); },
        [] { gfx_start_blinds(654, 0, 16, 1000); },      [] { gfx_start_strips(654, 3, 0, 1000); },
        [] { gfx_start_mask_transition(654, 1000, 0, 255); },
    };
    for (size_t i = 0; i < std::size(starts); ++i) {
        // Reset every round because wipes and blinds change the rectangle and use_pending.
        gfx_set_sprite(654, 0, 0, 640, 480, 4, 0, 0);
        starts[i]();
        ASSERT_NE(g_sprites[654].effect_running, 0) << i;
        gfx_render_frame();
        EXPECT_EQ(g_sprites[654].effect_running, 0) << i;
        EXPECT_EQ(g_sprites[654].use_pending, 0) << i;
        EXPECT_EQ(g_sprites[654].w, 640) << i;
        EXPECT_EQ(g_sprites[654].h, 480) << i;
    }
}

TEST_F(SpriteEffects, WipesEndWithTheEndValueOrTheSavedRectangle) {
    g_input_held = INP_CTRL;  // hurry: both end in their first frame
    // With a positive step the wipe ends holding width 300, its end value, not the saved 640.
    gfx_start_wipe_x(654, 1000, 0, 300);
    gfx_render_frame();
    EXPECT_EQ(g_sprites[654].w, 300) << "a positive step keeps the end value";
    gfx_set_sprite(654, 0, 0, 640, 480, 4, 0, 0);
    // Wiping y from 480 to 0 is a negative step: the start puts y at 480, and the hurried end
    // restores the saved rectangle, y 0 with height 480.
    gfx_start_wipe_y(654, 1000, 480, 0);
    EXPECT_EQ(g_sprites[654].y, 480);
    gfx_render_frame();
    EXPECT_EQ(g_sprites[654].y, 0);
    EXPECT_EQ(g_sprites[654].src_y, 0);
    EXPECT_EQ(g_sprites[654].h, 480);
    g_input_held = 0;
    // gfx_set_sprite leaves use_pending, param and soft_edge_side as the wipe left them.
    g_sprites[654].param[1] = 77;
    gfx_set_sprite(654, 0, 0, 640, 480, 4, 0, 0);
    EXPECT_EQ(g_sprites[654].use_pending, 0);
    EXPECT_EQ(g_sprites[654].param[1], 77);
}

TEST_F(SpriteEffects, TransitionEndFlipsThePendingPictureIn) {
    // The pending tile pointer is kept so the check can show that the end of the crossfade moved
    // that very texture into the shown set.
    PlatTexture* incoming = g_picture_slots[4].pending.tiles[0];
    gfx_start_crossfade(654, 1000);
    gfx_render_frame();
    EXPECT_EQ(g_sprites[654].param[1], 8) << "pending alpha after one frame";
    g_input_pressed = INP_ENTER;  // skipped in phase 0
    // Skipping in phase 0 still ends with full alpha and the flip: the pending tiles become shown
    // and the pending set is emptied.
    gfx_render_frame();
    EXPECT_EQ(g_sprites[654].effect_running, 0);
    EXPECT_EQ(g_sprites[654].a, 255);
    EXPECT_EQ(g_picture_slots[4].shown.tiles[0], incoming);
    EXPECT_EQ(g_picture_slots[4].pending.tiles[0], nullptr);
}

TEST_F(SpriteEffects, CrossfadeRunsBothPhases) {
    gfx_start_crossfade(654, 100);  // 6 frames: step 84
    int frames = frames_until_done(654);
    // Phase 0: 84, 168, 252, then 255 (phase 1) ; phase 1: 255 -> 171 -> 87 -> 3, ends when 84 >= 3.
    EXPECT_EQ(frames, 4 + 3 + 1);
    EXPECT_EQ(g_sprites[654].a, 255);
}

// Orientations 0 and 2 open strips from index 0 upward, and 1 and 3 from the last strip downward;
// 0 and 1 use 20 strips, 2 and 3 use 15, so 19 and 14 are the last indexes.
TEST_F(SpriteEffects, StripsOpenOneAfterAnotherInTheOrientationsOrder) {
    struct Case {
        int orientation;
        int first, second;  // entries of the order
    } cases[] = {{0, 0, 1}, {1, 19, 18}, {2, 0, 1}, {3, 14, 13}};
    for (const Case& k : cases) {
        gfx_set_sprite(654, 0, 0, 640, 480, 4, 0, 0);
        gfx_start_strips(654, k.orientation, 99, 534);  // 32 frames: step 16
        ASSERT_EQ(g_sprites[654].param[1], 16);
        gfx_render_frame();
        EXPECT_EQ(g_strip_progress[k.first], 16) << k.orientation;
        EXPECT_EQ(g_strip_progress[k.second], 0) << "at most one new strip per frame";
        gfx_render_frame();
        EXPECT_EQ(g_strip_progress[k.first], 32);
        EXPECT_EQ(g_strip_progress[k.second], 16) << "starts once the one before reached 32";
        int frames = frames_until_done(654);
        EXPECT_LT(frames, 2000);
        for (int i = 0; i < (k.orientation < 2 ? 20 : 15); ++i) EXPECT_EQ(g_strip_progress[i], 256);
        EXPECT_EQ(g_sprites[654].use_pending, 0);
        // The finished transition flipped slot 4's pending tiles in, as in the crossfade test, so
        // they are filled again for the next orientation.
        fill_tiles(g_picture_slots[4].pending, 6);
    }
}

// 4250 ms × 60 / 1000 = 255 frames, step 255 / 255 = 1: alpha is drawn from 255 down to 2, which
// is 254 frames, and the frame after that releases the slot instead of drawing.
TEST_F(SpriteEffects, FadeOutReleaseDrawsDownToTwoThenReleasesTheSlot) {
    // The fixture's other sprites are cleared so any new quad in a frame comes from sprite 644.
    gfx_clear_sprite(654);
    gfx_clear_sprite(400);
    gfx_set_sprite(644, 100, 0, 200, 400, 1, 0, 0);
    fill_tiles(g_picture_slots[1].shown, 0);
    // Non-zero values, so that the release resetting them to 0 shows.
    g_game_state.slot_picture[1] = 1234;
    g_game_state.slot_filter[1] = 2;
    gfx_start_fade_out_release(644, 4250);  // 255 frames: step 1
    ASSERT_EQ(g_sprites[644].param[0], 1);
    capture();
    int drawn = 0;
    while (g_sprites[644].active != 0) {
        size_t before = quads().size();
        gfx_render_frame();
        // A frame counts as drawn when it pushed at least one quad.
        if (quads().size() > before) ++drawn;  // only sprite 644 draws
        ASSERT_LT(drawn, 300);
    }
    EXPECT_EQ(drawn, 254);
    EXPECT_EQ(g_game_state.slot_picture[1], 0);
    EXPECT_EQ(g_game_state.slot_filter[1], 0);
    EXPECT_EQ(g_picture_slots[1].shown.tiles[0], nullptr);
    // After the release the sprite's whole record is zero, not only its active flag.
    Sprite zero = {};
    EXPECT_EQ(std::memcmp(&g_sprites[644], &zero, sizeof(Sprite)), 0);
}

// A sprite drawn from a slot stays drawn when a later sprite of the same frame
// frees that slot's textures: a character's flip to its new picture, or the end
// of a fade-out that releases the slot.
TEST_F(SpriteEffects, ASlotFreedLaterInTheFrameStillShowsWhatWasDrawnFromIt) {
    struct Case {
        const char* what;
        int drawn_first;  // higher numbers are drawn first
        u8 first_kind;
        int freeing;
        bool fade_out;
    } cases[] = {
        {"a character flips after a crossfade sprite drew the slot", 652, SPRITE_CROSSFADE, 641, false},
        {"a fade-out releases the slot after a picture sprite drew it", 645, SPRITE_PICTURE, 644, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts with no sprites and fresh slot 1 tiles; only the flip case also needs
        // pending tiles to bring in.
        gfx_clear_all_sprites();
        fill_tiles(g_picture_slots[1].shown, 0);
        if (!c.fade_out) fill_tiles(g_picture_slots[1].pending, 6);
        gfx_set_sprite(c.drawn_first, 300, 0, 100, 100, 1, 0, 0);
        g_sprites[c.drawn_first].kind = c.first_kind;
        gfx_set_sprite(c.freeing, 0, 200, 100, 100, 1, 0, 0);
        // 17 ms is one frame, so the release falls in the same frame in which sprite drawn_first
        // has already drawn from slot 1.
        if (c.fade_out) gfx_start_fade_out_release(c.freeing, 17);  // ends in its first frame
        gfx_render_frame();
        // (310, 20) lies inside the first sprite's box at x 300..399, y 0..99, at offset (10, 20)
        // into tile 0.
        EXPECT_EQ(pixel(310, 20), tile_texel(0, 10, 20)) << "the first sprite's quad was drawn from the old tiles";
        // A release frees the shown tiles; a flip replaces them with the pending ones, so they are
        // not null.
        EXPECT_EQ(g_picture_slots[1].shown.tiles[0] == nullptr, c.fade_out);
        // Releasing slot 1 leaves no tiles behind for the next case.
        gfx_release_picture_slot(1);
    }
}

TEST_F(SpriteEffects, ScreenFadesStepTheirFrames) {
    gfx_fade_out_to_black(30);
    EXPECT_EQ(headless_frame_count(), 32u) << "step 8: 0..248 in 32 frames";
    EXPECT_EQ(g_sprites[0].kind, SPRITE_FILL);
    EXPECT_EQ(g_sprites[0].a, 255);
    EXPECT_EQ(pixel(50, 50), 0xFF070707u) << "the last frame stepped: white box under alpha 248";
    // With alpha 255 left on sprite 0, one more frame draws the screen fully black.
    gfx_render_frame();
    EXPECT_EQ(pixel(50, 50), 0xFF000000u);
    // The fade-in also takes 32 frames, 64 in all.
    gfx_fade_in_from_black(30);
    EXPECT_EQ(headless_frame_count(), 64u);
    EXPECT_EQ(g_sprites[0].active, 0) << "cleared at the end";
    gfx_fade_out_to_black(1);
    EXPECT_EQ(headless_frame_count(), 65u) << "one frame at alpha 0";
    EXPECT_EQ(g_sprites[0].a, 255);
    gfx_screen_fade(0, 255, 0);  // zero frames: one
    EXPECT_EQ(headless_frame_count(), 66u);
}

// -1, 865 and 100000 are each taken as outside the sprite table: no setter, starter, wait or draw
// changes g_sprites, and none reports a running effect.
TEST_F(SpriteEffects, NumbersOutsideTheTableAreIgnoredAndGlyphRangesClamped) {
    Sprite before[kSpriteCount];
    std::memcpy(before, g_sprites, sizeof before);
    for (int n : {-1, 865, 100000}) {
        gfx_set_sprite(n, 1, 1, 1, 1, 1, 1, 1);
        gfx_clear_sprite(n);
        gfx_move_sprite(n, 1, 1);
        gfx_set_sprite_argb(n, 1, 1, 1, 1);
        gfx_start_fill_fade(n, 100, 0, 1);
        gfx_wait_sprite_effect(n);
        gfx_draw_sprite(n);
        EXPECT_EQ(gfx_sprite_effect_running(n), 0);
    }
    EXPECT_EQ(std::memcmp(before, g_sprites, sizeof before), 0);
    // Sprites 60..389 are set so that the neighbours of the glyph range keep the alpha 255 the
    // setter gives them.
    for (int n = 60; n < 390; ++n) gfx_set_sprite(n, 0, 0, 1, 1, 0, 0, 0);
    // Glyph index i is sprite 64 + i, the range is clamped to sprites 64..383 and its end is
    // exclusive; the arguments run alpha, red, green, blue, so a becomes 1 and b becomes 4.
    gfx_set_glyphs_argb(-10, 1000, 1, 2, 3, 4);
    EXPECT_EQ(g_sprites[63].a, 255);
    EXPECT_EQ(g_sprites[384].a, 255);
    EXPECT_EQ(g_sprites[64].a, 1);
    EXPECT_EQ(g_sprites[383].b, 4);
    // Indexes 2 to 4 cover sprites 66 and 67 only: 65 keeps the earlier 1, and 68, index 4, is
    // left out.
    gfx_set_glyphs_argb(2, 4, 9, 9, 9, 9);
    EXPECT_EQ(g_sprites[65].a, 1);
    EXPECT_EQ(g_sprites[66].a, 9);
    EXPECT_EQ(g_sprites[67].a, 9);
    EXPECT_EQ(g_sprites[68].a, 1);
}

TEST_F(SpriteEffects, GreyRampAndMoveRunToTheirTargets) {
    gfx_set_sprite(500, 0, 0, 10, 10, 4, 0, 0);
    gfx_start_grey_ramp(500, 50, 0, 200);  // 3 frames: step 66
    std::vector<int> levels;
    while (g_sprites[500].effect_running != 0) {
        gfx_render_frame();
        // The red level read after each frame starts at the start value 0 and is clamped to 200 on
        // the last step, where 198 + 66 would go past it.
        levels.push_back(g_sprites[500].r);
    }
    EXPECT_EQ(levels, (std::vector<int>{0, 66, 132, 198, 200}));
    // Kind 2 (from records only): x follows the current value, a box while the slot is 0.
    gfx_set_sprite(401, 0, 0, 10, 10, 0, 0, 0);
    Sprite& s = g_sprites[401];
    s.kind = SPRITE_MOVE_X;
    // param 0, 1 and 2 act as start, end and step for x: 10, then 25, then 40, where the step of
    // 15 reaches the end.
    s.param[0] = 10, s.param[1] = 40, s.param[2] = 15;
    s.effect_running = 1;
    std::vector<int> xs;
    while (s.effect_running != 0) {
        gfx_render_frame();
        xs.push_back(s.x);
    }
    EXPECT_EQ(xs, (std::vector<int>{10, 25, 40}));
    EXPECT_EQ(pixel(45, 5), 0xFFFFFFFFu) << "drawn as a white box at x 40";
}

TEST_F(SpriteEffects, MaskOffsetRunsFromMinusToPlus255) {
    gfx_set_sprite(606, 0, 0, 640, 480, 15, 0, 0);
    gfx_start_mask_transition(606, 1000, 0, 255);  // step 255 / 60 = 4, doubled
    EXPECT_EQ(g_sprites[606].param[2], 8);
    EXPECT_EQ(g_sprites[606].param[5], -247) << "-255, uploaded once, then one step";
    int frames = frames_until_done(606);
    EXPECT_EQ(frames, 63 + 1) << "63 frames reach 256, the next one ends at +255";
    EXPECT_EQ(g_sprites[606].param[5], 255);
    // Running the other way flips the step's sign and starts the offset at +255 less one step.
    gfx_start_mask_transition(606, 1000, 255, 0);
    EXPECT_EQ(g_sprites[606].param[2], -8);
    EXPECT_EQ(g_sprites[606].param[5], 247);
}

// A saved record may carry a running mask sprite with all parameters zero while
// slot 15 keeps no picture: it never ends by itself, and the re-upload it asks
// for in every frame is refused. That fault is said once, not every frame.
TEST_F(SpriteEffects, AMaskWithoutItsPictureSaysSoOnceNotEveryFrame) {
    // Every slot is released and the kept pictures cleared, so slot 15 holds nothing the mask
    // could re-upload.
    for (int slot = 0; slot < kPictureSlotCount; ++slot) gfx_release_picture_slot(slot);
    gfx_clear_picture_slots();  // nothing kept for the mask
    gfx_set_sprite(606, 0, 0, 640, 480, 15, 0, 0);
    Sprite& mask = g_sprites[606];
    mask.kind = SPRITE_MASK;
    mask.effect_running = 1;
    testing::internal::CaptureStdout();
    for (int frame = 0; frame < 30; ++frame) gfx_render_frame();
    // Thirty frames give a single line on stdout, so the fault is reported once.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "画像形式が違います: the mask transition has no picture in slot 15\n");
    // Nothing ends the effect, so it is still running.
    EXPECT_EQ(mask.effect_running, 1);
}

// Sprite 648 on slot 2 is tinted 7, 7, 7 so its quads can be told apart by vertex colour while the
// background wipe on sprite 654 runs.
TEST_F(SpriteEffects, BackgroundTransitionDrawsTheCharactersBetweenOldAndNew) {
    gfx_clear_sprite(400);
    fill_tiles(g_picture_slots[2].shown, 0);
    gfx_set_sprite(648, 100, 100, 50, 50, 2, 0, 0);
    gfx_set_sprite_argb(648, 255, 7, 7, 7);
    gfx_start_wipe_x(654, 1000, 0, 640);
    gfx_render_frame();
    // The capture starts after the first frame, so only the second frame's quads are counted.
    capture();
    gfx_render_frame();
    // Second frame: old background (6 tiles), the character, then the new one (10 wide, both tile rows).
    const TileSet& incoming = g_picture_slots[4].pending;
    std::vector<int> order;
    for (const PushedQuad& q : quads()) {
        // The character is recognised by the low 24 bits of its first vertex's diffuse colour, the
        // other quads by texture: tiles 0 and 3 of the pending set mark the new background, and
        // anything else counts as old.
        u32 rgb = q.quad.v[0].diffuse & 0xFFFFFF;
        if (rgb == 0x070707u) order.push_back(648);
        else if (q.texture == incoming.tiles[0] || q.texture == incoming.tiles[3]) order.push_back(1);
        else order.push_back(0);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 0, 0, 0, 0, 0, 648, 1, 1})) << "and the character only once";
}

}  // namespace
