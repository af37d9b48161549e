// Character slot commands and layout families on a stage: records that make
// repeated commands no-ops, reloads, fades, places and the animated form.
#include "gfx/gfx_picture_slots.h"
#include "script/stage_fixture.h"
#include "script/vm_char_slots.h"
#include "script/vm_slot_records.h"

using namespace vt_test;

namespace {

// Several scripts below write this picture as the literal 20 rather than through the constant.
constexpr int kAnimated = 20;  // has an ANM file: base at offset (10, 20), one blink frame at (30, 40)

// SetUp registers a 64x64 picture for each plain number the tests use, and the 256x256 animated
// picture with its ANM data. The tests in Slot2At512WithEachAnimOperand expect the base's 100x200
// size as the animated body's width and height.
class Characters : public StageScene {
protected:
    void SetUp() override {
        StageScene::SetUp();
        // Picture 40000 is above the signed 16-bit range, so the unsigned recording and comparison
        // can be checked.
        for (int number : {5, 7, 8, 10, 11, 40000}) add_picture(number, solid_tx(64, 64, {200, 40, 40, 255}));
        add_picture(kAnimated, solid_tx(256, 256, {40, 200, 40, 255}));
        vt_tools::AnimFile anim;
        anim.base = {10, 20, 0, 0, 100, 200};
        anim.tracks[0].push_back({5, {30, 40, 200, 0, 16, 16}});
        add_anim(kAnimated, anim);
    }
    // A non-null first tile in the slot's pending set is taken as the sign that a command loaded a
    // picture after the last stepped frame.
    bool loaded_since_last_frame(int slot) const { return g_picture_slots[slot].pending.tiles[0] != nullptr; }
    // The body is one of the roles vm_char_sprite maps for each slot, so the blink, mouth and
    // third sprites sit beside it.
    const Sprite& body(int slot) const { return g_sprites[vm_char_sprite(slot, CHAR_BODY)]; }
};

// Each case starts a fresh game, so the record from the previous case never carries over.
TEST_F(Characters, RepeatedShowsAreNoOpsUnlessThePictureOrFilterDiffers) {
    struct Case {
        const char* second;  // after "char1 10" and one frame
        bool loads;
        int x, y;            // body sprite afterwards
    } cases[] = {
        {"char1 10", false, 0, 0},
        {"char1 10, sel 200", false, 0, 0},
        {"char1 11", true, 0, 0},
        {"filter_grey\nchar1 10", true, 0, 0},
        {"filter_none\nchar1 10", false, 0, 0},
        {"char1_at 10, 30, 40", false, 30, 40},  // the recorded picture is only moved
        {"char1_at 11, 30, 40", true, 30, 40},
        {"char1_xy512 10, 0, 30, 40, 0", false, 0, 0},  // the layouts do not move it
        {"char1_w384 10, 0, 0", false, 0, 0},
        {"char2 10", true, 0, 0},  // another slot has its own record
    };
    for (const Case& c : cases) {
        // The 17 ms wait steps one frame, so the first load is no longer pending when the second
        // command runs.
        run_game(std::string("char1 10\nwait 17\n") + c.second);
        // Slot 2 is checked too because the char2 case loads into its own slot while slot 1 stays
        // untouched.
        EXPECT_EQ(loaded_since_last_frame(1) || loaded_since_last_frame(2), c.loads) << c.second;
        EXPECT_EQ(body(1).x, c.x) << c.second;
        EXPECT_EQ(body(1).y, c.y) << c.second;
        // Even with sel 200, a no-op starts no effect and leaves the body a plain picture.
        EXPECT_EQ(body(1).kind, SPRITE_PICTURE) << c.second;
        EXPECT_EQ(body(1).effect_running, 0) << c.second;
    }
}

// The default places are 0, -180 and 180 for slots 1, 2 and 3. The w384 and w512 forms centre the
// narrower body: (640 - 384) / 2 = 128 for slot 1 and 128 + 180 = 308 for slot 3. Likewise (640 -
// 512) / 2 = 64 and 64 + 180 = 244. Sepia is recorded as filter 2.
TEST_F(Characters, ShowsPlaceTheBodyAndRecordThePictureWithTheFilter) {
    struct Case {
        const char* line;
        int slot, x, y, w;
        u8 filter;
    } cases[] = {
        {"char1 10", 1, 0, 0, 640, 0},           {"char2 10", 2, -180, 0, 640, 0},
        {"char3 10", 3, 180, 0, 640, 0},         {"filter_sepia\nchar3_at 10, -5, 7", 3, -5, 7, 640, 2},
        {"char1_w384 10, 9, 0", 1, 128, 0, 384, 0}, {"char3_w384 10, 9, 0", 3, 308, 0, 384, 0},
        {"char1_w512 10, 9, 0", 1, 64, 0, 512, 0},  {"char3_w512 10, 9, 0", 3, 244, 0, 512, 0},
        {"char2_w640 10, 0", 2, -180, 0, 640, 0},   {"char2_xy384 10, 9, 3, 4, 0", 2, 3, 4, 384, 0},
        {"char3_xy640 10, 3, 4, 0", 3, 3, 4, 640, 0},
    };
    for (const Case& c : cases) {
        run_game(c.line);
        const Sprite& s = body(c.slot);
        EXPECT_EQ(s.active, 1) << c.line;
        EXPECT_EQ(s.x, c.x) << c.line;
        EXPECT_EQ(s.y, c.y) << c.line;
        EXPECT_EQ(s.w, c.w) << c.line;
        EXPECT_EQ(s.h, 480) << c.line;
        EXPECT_EQ(s.picture_slot, c.slot) << c.line;
        EXPECT_EQ(s.src_x, 0) << c.line;
        EXPECT_EQ(vm_recorded_picture(c.slot), 10) << c.line;
        EXPECT_EQ(vm_recorded_filter(c.slot), c.filter) << c.line;
    }
}

// Slot 2's w512 anchor is 64 - 180 = -116. With operand 1 and ANM data, the body takes the base
// offset and size, and the blink track is placed from the same anchor.
TEST_F(Characters, Slot2At512WithEachAnimOperand) {
    struct Case {
        int anim;
        int picture;
        int x, y, w, h;
        bool blink;
    } cases[] = {
        {0, kAnimated, -116, 0, 512, 480, false},
        {1, kAnimated, -116 + 10, 20, 100, 200, true},  // the base at the anchor plus the data's offset
        {2, kAnimated, -116, 0, 512, 480, false},       // only exactly 1 animates
        {1, 10, -116, 0, 512, 480, false},              // no animation data: the plain form
    };
    for (const Case& c : cases) {
        std::string line = "char2_w512 " + std::to_string(c.picture) + ", 0, " + std::to_string(c.anim);
        run_game(line + "\nwait 17");
        const Sprite& s = body(2);
        EXPECT_EQ(s.active, 1) << line;
        EXPECT_EQ(s.x, c.x) << line;
        EXPECT_EQ(s.y, c.y) << line;
        EXPECT_EQ(s.w, c.w) << line;
        EXPECT_EQ(s.h, c.h) << line;
        const Sprite& blink = g_sprites[vm_char_sprite(2, CHAR_BLINK)];
        EXPECT_EQ(blink.active, c.blink ? 1 : 0) << line;
        if (c.blink) {
            EXPECT_EQ(blink.x, -116 + 30) << line;
            EXPECT_EQ(blink.y, 40) << line;
        }
    }
    // Slot 1 anchors are 128 for w384, 64 for w512, and the given x (7) for xy640. Each gets the
    // base's +10.
    for (const char* line : {"char1_w384 20, 0, 1", "char1_w512 20, 0, 1", "char1_xy640 20, 7, 8, 1"}) {
        run_game(line);
        // The expected anchor is chosen from the command name. For "char1_w512 20, 0, 1", "384" is
        // absent and "512" is present, so the anchor is 64 and body x must be 74.
        int anchor = std::string(line).find("384") != std::string::npos ? 128 : std::string(line).find("512") != std::string::npos ? 64 : 7;
        EXPECT_EQ(body(1).x, anchor + 10) << line;
    }
}

// The blink sits 20 pixels right of and below the body (158 - 138, 40 - 20). After moving the body
// to (30, 40) it must be at (50, 60), and the 34 ms wait lets two animation updates run.
TEST_F(Characters, ShowAtAPlaceMovesAnAnimatedCharacterAndItsTracks) {
    // Anchor (128, 0): the base stands at (138, 20), the blink frame at (158, 40).
    run_game("char1_w384 " + std::to_string(kAnimated) + ", 0, 1\nwait 17\nchar1_at " + std::to_string(kAnimated) +
             ", 30, 40\nwait 34");
    EXPECT_EQ(body(1).x, 30) << "the animation update keeps the body where it was moved";
    EXPECT_EQ(body(1).y, 40);
    const Sprite& blink = g_sprites[vm_char_sprite(1, CHAR_BLINK)];
    EXPECT_EQ(blink.active, 1);
    EXPECT_EQ(blink.x, 30 + 20) << "the blink keeps its place on the body";
    EXPECT_EQ(blink.y, 40 + 20);
}

TEST_F(Characters, APlainPictureAfterTheAnimatedFormLeavesNoTrackSprites) {
    run_game("char1_w384 20, 0, 1\nwait 17\nlipsync 1, 0, 1");
    // The mouth role's sprite is activated by hand, so the plain show must also clear a lip-sync
    // leftover.
    g_anim_slots[1].track_sprite[kAnimMouthTrack] = 0;  // a mouth frame left behind by the lip sync
    gfx_set_sprite(vm_char_sprite(1, CHAR_MOUTH), 5, 5, 16, 16, 1, 0, 0);
    ASSERT_EQ(g_sprites[vm_char_sprite(1, CHAR_BLINK)].active, 1);
    for (const char* line : {"char1 10", "char1_w384 10, 0, 0, sel 200"}) {
        run_more(line);
        step(30);
        for (CharSprite role : {CHAR_BLINK, CHAR_MOUTH, CHAR_THIRD})
            EXPECT_EQ(g_sprites[vm_char_sprite(1, role)].active, 0) << line << " role " << role;
        EXPECT_EQ(body(1).active, 1) << line;
        // The animated form is restored before the next line, so the second plain command also
        // starts from blink and mouth sprites.
        run_more("char1_w384 20, 0, 1\nwait 17");
    }
}

TEST_F(Characters, HidesEmptyTheSlotAtOnceOrAfterTheFade) {
    run_game("char1 10\nchar2 10\nwait 17\nchar1_hide");
    EXPECT_EQ(vm_recorded_picture(1), 0);
    EXPECT_EQ(body(1).active, 0);
    EXPECT_EQ(g_picture_slots[1].shown.tiles[0], nullptr) << "the picture slot is released";
    EXPECT_EQ(body(2).active, 1);

    // Zero frames means the command returns at once. The record and sprite are cleared only when
    // the body's fade ends.
    u32 frames = run_more("char2_hide_b sel 200, 100");
    EXPECT_EQ(frames, 0u) << "the fade runs after the command";
    EXPECT_EQ(body(2).kind, SPRITE_FADE_OUT_RELEASE);
    EXPECT_EQ(vm_recorded_picture(2), 10) << "until the fade ends";
    frames_until_done(vm_char_sprite(2, CHAR_BODY));
    EXPECT_EQ(vm_recorded_picture(2), 0);
    EXPECT_EQ(body(2).active, 0);

    // An empty slot is left alone, sprites and all.
    gfx_set_sprite(vm_char_sprite(3, CHAR_BODY), 1, 2, 3, 4, 3, 0, 0);
    run_more("char3_hide");
    EXPECT_EQ(body(3).active, 1);
    run_more("chars_hide");
    EXPECT_EQ(body(3).active, 1);
}

TEST_F(Characters, AShowDuringAFadeOutWaitsForItAndLoadsAgain) {
    run_game("char1 10\nwait 17\nchar1_hide sel 200, 200");
    u32 frames = run_more("char1 10");
    // At 17 ms a frame, 200 ms of fade is at least 12 frames, since 11 frames give only 187 ms.
    EXPECT_GE(frames, 12u) << "200 ms of fade";
    EXPECT_EQ(vm_recorded_picture(1), 10);
    EXPECT_TRUE(loaded_since_last_frame(1));
    EXPECT_EQ(body(1).active, 1);
    // The new show starts from full alpha, not from the fading sprite's value.
    EXPECT_EQ(body(1).a, 255);
    EXPECT_EQ(body(1).kind, SPRITE_PICTURE);
}

TEST_F(Characters, HideAllWithAFadeFadesEveryActiveSpriteOfTheThreeSlots) {
    run_game("char1 10\nchar2 10\nchar3 10\nwait 17\nchars_hide sel 200");
    for (int slot = 1; slot <= 3; ++slot) EXPECT_EQ(body(slot).kind, SPRITE_FADE_OUT_RELEASE) << slot;
    // Thirty frames (about 510 ms) are more than enough for the 200 ms fades to finish and empty
    // all three records.
    step(30);
    for (int slot = 1; slot <= 3; ++slot) EXPECT_EQ(vm_recorded_picture(slot), 0) << slot;
}

TEST_F(Characters, PicturesFrom32768OnAreRecordedAndComparedUnsigned) {
    run_game("char1 40000\nwait 17\nchar1 40000");
    EXPECT_EQ(vm_recorded_picture(1), 40000);
    // The repeat matches the unsigned record, so it loads nothing and raises no message box.
    EXPECT_FALSE(loaded_since_last_frame(1));
    EXPECT_TRUE(headless_message_boxes().empty());
}

// The three operands are left, centre and right, which land in slots 2, 1 and 3. Zero keeps a
// slot, -1 empties it, and a new picture replaces it, with sel fading or crossfading all changed
// slots in one frame.
TEST_F(Characters, ThreeSlotsLoadPlaceFadeAndEmpty) {
    // (0, 5, -1) with a crossfade: slot 2 kept, slot 1 crossfades and slot 3 fades out in the same frame.
    run_game("chars 7, 0, 8\nwait 17\nchars 0, 5, -1, sel 200");
    EXPECT_EQ(body(2).kind, SPRITE_PICTURE);
    EXPECT_EQ(body(2).effect_running, 0);
    EXPECT_EQ(body(1).kind, SPRITE_CROSSFADE);
    EXPECT_NE(body(1).effect_running, 0);
    EXPECT_EQ(body(3).kind, SPRITE_FADE_OUT_RELEASE);
    EXPECT_NE(body(3).effect_running, 0);
    // Forty frames cover the 200 ms effects, after which only the records are checked.
    step(40);
    EXPECT_EQ(vm_recorded_picture(2), 7);
    EXPECT_EQ(vm_recorded_picture(1), 5);
    EXPECT_EQ(vm_recorded_picture(3), 0);

    struct Case {
        const char* line;  // after "chars 7, 5, 8" and a frame
        u16 left, centre, right;
    } cases[] = {
        {"chars 40000, 0, 0", 0, 5, 8},  // 40,000 is below 0 as a signed value
        {"chars -1, -1, -1", 0, 0, 0},
        {"chars 0, 0, 0", 7, 5, 8},
        {"chars 8, 7, 5", 8, 7, 5},
        {"chars_w512 0, 1, -1, 1, 11, 1, 0", 7, 0, 11},
    };
    for (const Case& c : cases) {
        // Each case starts from 7, 5 and 8 shown, with a frame stepped so the loads are settled.
        run_game(std::string("chars 7, 5, 8\nwait 17\n") + c.line);
        EXPECT_EQ(vm_recorded_picture(2), c.left) << c.line;
        EXPECT_EQ(vm_recorded_picture(1), c.centre) << c.line;
        EXPECT_EQ(vm_recorded_picture(3), c.right) << c.line;
        EXPECT_EQ(body(2).active, c.left != 0 ? 1 : 0) << c.line;
        EXPECT_EQ(body(1).active, c.centre != 0 ? 1 : 0) << c.line;
        EXPECT_EQ(body(3).active, c.right != 0 ? 1 : 0) << c.line;
    }

    // Every new picture of a three-slot command starts its crossfade at once, at its fixed place.
    u32 frames = run_game("chars_w384 7, 0, 5, 0, 20, 0, 1, sel 200");
    // Zero frames shows the three-slot command does not wait for its effects.
    EXPECT_EQ(frames, 0u);
    for (int slot = 1; slot <= 2; ++slot) EXPECT_EQ(body(slot).kind, SPRITE_CROSSFADE) << slot;
    // The w384 anchor 128 shifted by slot 2's -180 gives -52. Slot 3's body gets 308 plus picture
    // 20's base offset of 10.
    EXPECT_EQ(body(2).x, -52);
    EXPECT_EQ(body(1).x, 128);
    EXPECT_EQ(body(3).kind, SPRITE_CROSSFADE);
    EXPECT_EQ(body(3).x, 308 + 10) << "animated form for all three: picture 20 has animation data";
}

}  // namespace
