// The music room: the wheel of titles, play and stop through the sound
// channels, the buttons and keys, and the track handed back.
#include <gtest/gtest.h>

#include "audio/snd_channels.h"
#include "ui/ui_music_room.h"
#include "ui/ui_screen_fixture.h"

namespace {

using vt_screens::ScreenTest;

// Two journal lines, key down at frame and key up at frame + 1.
std::string press(int frame, const char* key) {
    return std::to_string(frame) + " key down " + key + "\n" + std::to_string(frame + 1) + " key up " + key + "\n";
}

class MusicRoom : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Every case runs with the record's BGM flag on.
        g_system_record.bgm_on = 1;
    }
    // Runs the room with sound started; the BGM playing when it was left.
    int visit(const std::string& journal, s32* track) {
        int bgm = -1;
        // bgm_no is cleared first, so a visit that plays nothing reports 0. It is read inside the
        // run, before snd_shutdown.
        g_game_state.bgm_no = 0;
        EXPECT_TRUE(run(journal, [&] {
            EXPECT_EQ(snd_startup(), 0);
            ui_run_music_room(0, track);
            bgm = g_game_state.bgm_no;
            snd_shutdown();
        }));
        return bgm;
    }
};

// Sprites 384 to 400 hold titles 0 to 16, and seven are on: the selected title plus three after
// and three before, wrapping around. Each step away adds 30 to x and moves y by 50, up for earlier
// titles and down for later ones. Greys fall to 156, 100 and 44 below and to 198, 142 and 86
// above. Sources run in columns of 14 titles, 260 wide and 30 high per title, so title 16 reads
// from (260, 60).
TEST_F(MusicRoom, WheelAroundTheFirstAndLastTracks) {
    struct Title {
        int track, x, y, grey;
    };
    struct Case {
        int selected;
        Title titles[7];
    } cases[] = {
        {0,
         {{0, 265, 212, 200}, {1, 295, 262, 156}, {2, 325, 312, 100}, {3, 355, 362, 44}, {16, 295, 162, 198},
          {15, 325, 112, 142}, {14, 355, 62, 86}}},
        {16,
         {{16, 265, 212, 200}, {0, 295, 262, 156}, {1, 325, 312, 100}, {2, 355, 362, 44}, {15, 295, 162, 198},
          {14, 325, 112, 142}, {13, 355, 62, 86}}},
    };
    for (const Case& c : cases) {
        gfx_clear_all_sprites();
        // The second argument, 200, matches the grey of the selected title in both cases.
        ui_draw_music_room(c.selected, 200);
        int shown = 0;
        for (int sprite = 384; sprite <= 400; ++sprite) shown += g_sprites[sprite].active;
        EXPECT_EQ(shown, 7);
        for (const Title& t : c.titles) {
            const Sprite& s = g_sprites[384 + t.track];
            EXPECT_EQ(s.active, 1) << t.track;
            EXPECT_EQ(s.x, t.x) << t.track;
            EXPECT_EQ(s.y, t.y) << t.track;
            EXPECT_EQ(s.r, t.grey) << t.track;
            EXPECT_EQ(s.src_x, 260 * (t.track / 14)) << t.track;
            EXPECT_EQ(s.src_y, 30 * (t.track % 14)) << t.track;
        }
        EXPECT_EQ(g_sprites[404].active, 1);
    }
}

// A track of -1 comes back as 0. Examples from the cases: track 0 plays BGM 4, track 9 BGM 10 and
// track 16 BGM 17. A held Down from 50 to 75 steps at 50, 60 and 70, reaching 3. A wheel notch at
// 53 steps even though a key stepped at 50.
TEST_F(MusicRoom, PlayStopAndTheTrackHandedBack) {
    struct Case {
        const char* what;
        s32 track_in;
        std::string journal;  // after the opening fade; Esc leaves at frame 300
        s32 track_out;
        int bgm;
    } cases[] = {
        {"first visit: track 0 plays BGM 4", -1, press(50, "RETURN"), 0, 4},
        {"Up from track 0 selects track 16, BGM 17", -1, press(50, "UP") + press(70, "RETURN"), 16, 17},
        {"Down from track 16 selects track 0", 16, press(50, "DOWN") + press(70, "RETURN"), 0, 4},
        {"the track given in is selected", 9, press(50, "RETURN"), 9, 10},
        {"Space stops", 0, press(50, "RETURN") + press(80, "SPACE"), 0, 0},
        {"a held key steps every 10 frames", 0, "50 key down DOWN\n75 key up DOWN\n", 3, 0},
        {"a wheel notch steps at once, even during the key delay", 0, press(50, "DOWN") + "53 wheel -1\n", 2, 0},
        {"a click on the selected title plays it", 0, "50 move 300 220\n60 press left\n61 release left\n", 0, 4},
        {"a click elsewhere does nothing", 0, "50 move 600 20\n60 press left\n61 release left\n", 0, 0},
        {"the play and stop buttons", 0,
         "50 move 50 320\n60 press left\n61 release left\n70 move 50 360\n80 press left\n81 release left\n"
         "90 move 600 20\n",
         0, 0},
        {"Enter and Esc in one frame play the track and leave", 0,
         "50 key down RETURN\n50 key down ESCAPE\n51 key up RETURN\n51 key up ESCAPE\n" + press(100, "UP") +
             press(120, "RETURN"),
         0, 4},
        {"keys are not read while the pointer rests on a button", 0,
         "50 move 50 360\n" + press(60, "RETURN") + press(80, "DOWN") + press(100, "ESCAPE") + "120 move 600 20\n", 0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s32 track = c.track_in;
        EXPECT_EQ(visit(c.journal + press(300, "ESCAPE"), &track), c.bgm);
        EXPECT_EQ(track, c.track_out);
        // Picture slots 1 and 2 must be empty once the room has returned.
        EXPECT_EQ(g_picture_slots[1].shown.cols, 0);
        EXPECT_EQ(g_picture_slots[2].shown.cols, 0);
    }
}

// Down at 40 moves the given track 5 to 6. Both ways out return that track without playing
// anything, so the BGM stays 0.
TEST_F(MusicRoom, BackButtonAndTheRightButtonLeave) {
    for (const char* leave : {"50 move 50 400\n60 press left\n61 release left\n", "60 press right\n61 release right\n"}) {
        s32 track = 5;
        EXPECT_EQ(visit(std::string("40 key down DOWN\n41 key up DOWN\n") + leave, &track), 0);
        EXPECT_EQ(track, 6);
    }
}

}  // namespace
