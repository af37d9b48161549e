// Animation slots: ANM checks, track timing, blink pauses and the mouth ending with the voice.
#include <gtest/gtest.h>

#include <vector>

#include "content/arc_content_folder.h"
#include "gfx/gfx_anims.h"
#include "gfx/gfx_sprites.h"
#include "plat_thread.h"
#include "vt_anim.h"

namespace {

// Builds an ANM description. The base rect is placed at offset (10, 20) with size 384x480 from
// source (0, 0). Track 0 gets blink_frames frames of blink_duration ticks each, at source x 400.
// Track 1 gets mouth_frames frames of 5 ticks each, at source x 480. Each next frame steps 16
// pixels down the sheet, and a count of 0 leaves that track empty. The fields of each rect are x
// offset, y offset, source x, source y, width and height, as the sprite checks below show.
vt_tools::AnimFile character_anim(int blink_frames, int blink_duration, int mouth_frames) {
    vt_tools::AnimFile anim;
    anim.base = {10, 20, 0, 0, 384, 480};
    for (int i = 0; i < blink_frames; ++i) anim.tracks[0].push_back({blink_duration, {100, 80, 400, 16 * i, 64, 16}});
    for (int i = 0; i < mouth_frames; ++i) anim.tracks[1].push_back({5, {120, 140, 480, 16 * i, 32, 16}});
    return anim;
}

// Puts ANM bytes into slot 1 as the loader would and shows it.
class AnimSlotTest : public testing::Test {
protected:
    void SetUp() override { gfx_clear_anims(); }
    void TearDown() override { gfx_clear_anims(); }
    // Keeps the bytes in data_ so the pointer put in g_anim_data[1] stays valid until the test
    // ends. Validity is asserted before the slot sees the data. The slot is then anchored at x 100
    // with its base on sprite 644.
    void show(const std::vector<u8>& bytes) {
        data_ = bytes;
        ASSERT_TRUE(gfx_anim_data_valid(data_.data(), static_cast<u32>(data_.size())));
        g_anim_data[1] = data_.data();
        gfx_show_anim(1, 100, 0, 644);
    }
    std::vector<u8> data_;
};

}  // namespace

// With a duration override of 3, each of the 4 frames holds for 3 updates, so one cycle is 12
// updates. Track 2 loops. The mouth track stops after its first cycle, on the 12th update (i =
// 11).
TEST_F(AnimSlotTest, OverrideCyclesEveryDurationTimesFrames) {
    vt_tools::AnimFile anim = character_anim(0, 1, 4);
    anim.tracks[2] = anim.tracks[1];
    show(vt_tools::encode_anim(anim));
    gfx_set_anim_track(1, 2, 643, 3, 1);
    gfx_set_anim_track(1, kAnimMouthTrack, 642, 3, 1);
    std::vector<int> frames;
    for (int i = 0; i < 24; ++i) {
        // The frame is read before the update, so the first entry is the starting frame 0.
        frames.push_back(g_anim_slots[1].frame[2]);
        gfx_update_anims();
        // The voice is silent, so the mouth ends with its first cycle.
        EXPECT_EQ(g_anim_slots[1].playing[1], i < 11 ? 1 : 0) << i;
    }
    const std::vector<int> expected = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(g_anim_slots[1].playing[2], 1);
}

// The expected pauses come from seed 1234, then the seed is reset so the track's own draws yield
// the same sequence. This only matches if the track draws one number per cycle and nothing else
// draws in between.
TEST_F(AnimSlotTest, BlinkPausesFromTheGameRandomNumbers) {
    show(vt_tools::encode_anim(character_anim(2, 2, 0)));
    gfx_set_anim_track(1, kAnimBlinkTrack, 641, 0, 1);
    plat_random_seed(1234);
    std::vector<int> pauses;
    for (int i = 0; i < 5; ++i) pauses.push_back(plat_random15() % 60);
    plat_random_seed(1234);
    // First frame of each cycle after the first lasts 2 + pause frames.
    int frame0_run = 0, cycle = 0;
    // The 400-step cap ends the loop even if frame 0 never gives way to frame 1. The last check
    // then reports the missing cycles.
    for (int step = 0; step < 400 && cycle < 5; ++step) {
        int before = g_anim_slots[1].frame[0];
        gfx_update_anims();
        if (before == 0) ++frame0_run;
        if (before == 0 && g_anim_slots[1].frame[0] == 1) {
            // The first cycle has no pause, so frame 0 lasts its 2 ticks. For example, a first
            // pause of 37 makes the second cycle's frame 0 last 39 updates.
            int expected = cycle == 0 ? 2 : 2 + pauses[static_cast<size_t>(cycle - 1)];
            EXPECT_EQ(frame0_run, expected) << "cycle " << cycle;
            frame0_run = 0;
            ++cycle;
        }
    }
    EXPECT_EQ(cycle, 5);
    EXPECT_EQ(g_anim_slots[1].playing[0], 1);
}

// Slot 2 has no data, so neither showing it nor starting a track on it sets anything.
TEST_F(AnimSlotTest, NoDataMeansNothingShown) {
    gfx_show_anim(2, 0, 0, 648);
    EXPECT_EQ(g_anim_slots[2].shown, 0);
    gfx_set_anim_track(2, 0, 645, 0, 1);
    EXPECT_EQ(g_anim_slots[2].playing[0], 0);
    EXPECT_EQ(g_anim_slots[2].track_sprite[0], 0);
}

TEST_F(AnimSlotTest, StoppingClearsTheTrack) {
    show(vt_tools::encode_anim(character_anim(2, 2, 3)));
    EXPECT_EQ(g_sprites[644].active, 1);
    EXPECT_EQ(g_sprites[644].x, 110);  // anchor 100 + base offset 10
    gfx_set_anim_track(1, kAnimMouthTrack, 642, 0, 1);
    gfx_update_anims();
    EXPECT_EQ(g_sprites[642].active, 1);
    // 220 is anchor 100 plus the mouth frame's x offset 120, and source x 480 is the mouth column.
    EXPECT_EQ(g_sprites[642].x, 220);
    EXPECT_EQ(g_sprites[642].src_x, 480);
    // Sprite 0 with flag 0 stops the track, which deactivates the sprite it was using.
    gfx_set_anim_track(1, kAnimMouthTrack, 0, 0, 0);
    EXPECT_EQ(g_sprites[642].active, 0);
    // A second stop clears nothing more: the sprite is free for other use.
    gfx_set_sprite(642, 1, 2, 3, 4, 5, 6, 7);
    gfx_set_anim_track(1, kAnimMouthTrack, 0, 0, 0);
    EXPECT_EQ(g_sprites[642].active, 1);
    EXPECT_EQ(g_sprites[644].active, 1);
    EXPECT_EQ(g_anim_slots[1].track_sprite[1], 0);
    EXPECT_EQ(g_anim_slots[1].playing[1], 0);
    // Track indices 6 and -1 are outside the slot's tracks and must be ignored without touching
    // sprites.
    gfx_set_anim_track(1, 6, 642, 0, 1);  // no such track
    gfx_set_anim_track(1, -1, 642, 0, 1);
    // The fixture's TearDown clears only the animations, so the sprites set here are cleared by
    // hand.
    gfx_clear_all_sprites();
}

// While the base sprite 644 crossfades, the track sprite is hidden. Its tick stays at the 1 it
// reached on the first update.
TEST_F(AnimSlotTest, TracksHideWhileTheBaseRunsAnEffect) {
    show(vt_tools::encode_anim(character_anim(2, 2, 3)));
    gfx_set_anim_track(1, kAnimBlinkTrack, 641, 0, 1);
    gfx_update_anims();
    EXPECT_EQ(g_sprites[641].active, 1);
    gfx_start_crossfade(644, 500);
    gfx_update_anims();
    EXPECT_EQ(g_sprites[641].active, 0);
    EXPECT_EQ(g_anim_slots[1].tick[0], 1) << "the track does not advance meanwhile";
    gfx_clear_all_sprites();
}

TEST_F(AnimSlotTest, RestoredRecordsKeepOnlyCharacterSprites) {
    show(vt_tools::encode_anim(character_anim(2, 2, 3)));
    AnimSlot saved = g_anim_slots[1];
    saved.track_sprite[0] = 641;
    saved.playing[0] = 1;
    saved.frame[0] = 200;           // past the track: counts as frame 0
    saved.track_sprite[1] = 100000; // outside the character sprites
    saved.playing[1] = 1;
    gfx_restore_anim_slot(1, saved);
    // Sprite 100000 is refused, so track 1 comes back empty and not playing.
    EXPECT_EQ(g_anim_slots[1].track_sprite[1], 0);
    EXPECT_EQ(g_anim_slots[1].playing[1], 0);
    gfx_update_anims();
    // The out-of-range frame 200 restarts at 0, and the one update counts a single tick on it.
    EXPECT_EQ(g_anim_slots[1].frame[0], 0);
    EXPECT_EQ(g_anim_slots[1].tick[0], 1);
    // With base sprite 3 the whole record is refused and the slot is left not shown.
    saved.base_sprite = 3;
    gfx_restore_anim_slot(1, saved);
    EXPECT_EQ(g_anim_slots[1].shown, 0);
}

// The cases pass validation lengths ending inside the frame data, at 20 bytes, and at 19 bytes, as
// well as rects that leave the source grid. Each must be rejected.
TEST(AnimData, DamagedFilesAreNoAnimation) {
    std::vector<u8> good = vt_tools::encode_anim(character_anim(2, 2, 3));
    EXPECT_TRUE(gfx_anim_data_valid(good.data(), static_cast<u32>(good.size())));
    vt_tools::AnimFile wide = character_anim(2, 2, 3);
    wide.tracks[1][2].rect.src_x = 760;  // 760 + 32 leaves the 768-pixel grid
    vt_tools::AnimFile tall = character_anim(2, 2, 3);
    tall.base.h = 513;
    struct Case { const char* what; std::vector<u8> bytes; size_t size; };
    const Case cases[] = {
        {"one frame short", good, good.size() - 1},
        {"header only", good, 20},
        {"shorter than the header", good, 19},
        {"frame outside the grid", vt_tools::encode_anim(wide), 0},
        {"base outside the grid", vt_tools::encode_anim(tall), 0},
    };
    for (const Case& c : cases) {
        // A size of 0 means the whole encoding. The copy is cut to exactly that length so no bytes
        // past it can be read.
        size_t size = c.size != 0 ? c.size : c.bytes.size();
        std::vector<u8> exact(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(gfx_anim_data_valid(exact.data(), static_cast<u32>(exact.size()))) << c.what;
    }
    // Track length counts a track's frames, and an index past the tracks gives 0.
    EXPECT_EQ(gfx_anim_track_length(good.data(), 0), 2);
    EXPECT_EQ(gfx_anim_track_length(good.data(), 1), 3);
    EXPECT_EQ(gfx_anim_track_length(good.data(), 6), 0);
}

using AnimLoad = ContentFolder;

// The ContentFolder fixture writes loose ANM files. Picture 5 loads as owned data. The truncated
// picture 6 replaces it with nothing, a missing picture leaves the slot empty, and slots 16 and -1
// are ignored.
TEST_F(AnimLoad, LooseFilesLoadAndDamagedOnesAreRefused) {
    gfx_clear_anims();
    std::vector<u8> good = vt_tools::encode_anim(character_anim(2, 2, 3));
    write("data/ANM/ANM00005.BIN", good);
    write("data/ANM/ANM00006.BIN", std::vector<u8>(good.begin(), good.end() - 3));
    gfx_load_anim(1, 5);
    ASSERT_NE(g_anim_data[1], nullptr);
    EXPECT_NE(g_anim_data_owned[1], 0);
    EXPECT_EQ(gfx_anim_track_length(g_anim_data[1], 1), 3);
    gfx_load_anim(1, 6);  // replaces the data of picture 5
    EXPECT_EQ(g_anim_data[1], nullptr);
    gfx_load_anim(2, 7);  // no such file
    EXPECT_EQ(g_anim_data[2], nullptr);
    gfx_load_anim(16, 5);
    gfx_load_anim(-1, 5);
    gfx_release_anim(1);
    gfx_clear_anims();
}
