// The backlog screen: where it opens, paging and leaving, held keys, and the
// scene given back as it was.
#include "script/message_test_support.h"
#include "gfx/gfx_anims.h"
#include "gfx/txt_layout.h"

using namespace vt_test;

namespace {

std::string key(int frame, const char* name) {
    return std::to_string(frame) + " key down " + name + "\n" + std::to_string(frame + 1) + " key up " + name + "\n";
}

void fill_history(int lines) {
    ui_clear_line_history();
    for (int i = 0; i < lines; ++i) {
        const char text[2] = {static_cast<char>(0x88), static_cast<char>(0x9F + i % 90)};
        ui_add_line_history(text, 2, static_cast<u16>(i / 3 + 1), 0);
    }
}

class Backlog : public ::testing::Test {
protected:
    void SetUp() override { reset_message_state(); }
    void TearDown() override { reset_message_state(); }

    // Frames the backlog stays open on the journal's input.
    u32 open(int lines, const std::string& journal) {
        fill_history(lines);
        return run_with_journal(journal + "400 key down ESCAPE\n", [] { ui_run_line_backlog(); });
    }
};

}  // namespace

TEST_F(Backlog, PagingAndLeaving) {
    struct Case {
        const char* what;
        int lines;
        std::string journal;
        u32 frames;  // the frame in which the backlog is left
    } cases[] = {
        {"20 lines open at their end: PageDown leaves", 20, key(5, "NEXT"), 5},
        {"16 lines: PageDown leaves", 16, key(5, "NEXT"), 5},
        {"3 lines: PageDown leaves", 3, key(5, "NEXT"), 5},
        {"PageUp, then PageDown pages back to the end", 40, key(5, "PRIOR") + key(20, "NEXT") + key(35, "NEXT"), 35},
        {"PageUp twice reaches the top", 40, key(5, "PRIOR") + key(20, "PRIOR") + key(35, "NEXT") + key(50, "NEXT") + key(65, "NEXT"), 65},
        {"Right keeps the end in view", 20, key(5, "RIGHT") + key(20, "NEXT"), 20},
        {"Up moves off the end", 20, key(5, "UP") + key(20, "NEXT") + key(35, "NEXT"), 35},
        {"Left pages up", 40, key(5, "LEFT") + key(20, "NEXT") + key(35, "NEXT"), 35},
        {"Esc leaves", 40, key(7, "ESCAPE"), 7},
        {"numpad 0 leaves", 40, key(7, "NUMPAD0"), 7},
        {"right click leaves", 40, "8 press right\n9 release right\n", 8},
        {"a click on the down button pages", 20, "2 move 610 300\n" + std::string("9 press left\n10 release left\n"), 9},
        {"Shift does not page", 20, "5 key down LSHIFT\n5 key down NEXT\n6 key up NEXT\n6 key up LSHIFT\n" + key(20, "NEXT"), 20},
        {"keys are read from the second frame on", 20, key(1, "NEXT") + key(20, "NEXT"), 20},
    };
    for (const Case& c : cases) {
        reset_message_state();
        EXPECT_EQ(open(c.lines, c.journal), c.frames) << c.what;
    }
}

TEST_F(Backlog, HeldDownScrollsOneLineEveryTenFrames) {
    // From the top of 20 lines the end (top 4) is four steps of Down away.
    struct Case {
        int release;  // Down held from frame 20 to this frame
        u32 frames;
    } cases[] = {{51, 60}, {41, 75}};
    for (const Case& c : cases) {
        reset_message_state();
        std::string journal = key(5, "PRIOR") + "20 key down DOWN\n" + std::to_string(c.release) + " key up DOWN\n" +
                              key(60, "NEXT") + key(75, "NEXT");
        EXPECT_EQ(open(20, journal), c.frames) << "released at " << c.release;
    }
}

TEST_F(Backlog, OpeningInputDoesNotScrollAtOnce) {
    fill_history(20);
    // Up still held from the wait that opened the backlog acts only after ten frames:
    // once up to frame 14 (top 3), so one Down at 30 shows the end again.
    u32 frames = run_with_journal("1 key down UP\n14 key up UP\n30 key down DOWN\n31 key up DOWN\n" + key(50, "NEXT") +
                                      key(65, "NEXT") + "400 key down ESCAPE\n",
                                  [] {
                                      app_frame_step();
                                      ui_run_line_backlog();
                                  });
    EXPECT_EQ(frames, 50u);
}

TEST_F(Backlog, EmptyHistoryOpensNothing) {
    ui_clear_line_history();
    EXPECT_EQ(run_with_journal("", [] { ui_run_line_backlog(); }), 0u);
}

TEST_F(Backlog, SceneComesBackAsItWas) {
    // A message page on screen: glyphs, parts, the window fill and a shown animation slot.
    std::string text = sjis("あいう");
    txt_layout_message(text.data(), static_cast<int>(text.size()), 28, 338, 546, kTextWhite, 0);
    vm_build_message_window();
    g_game_state.name_shown = 1;
    g_anim_slots[1].shown = 1;
    const std::vector<u8> before(reinterpret_cast<const u8*>(g_sprites), reinterpret_cast<const u8*>(g_sprites + kSpriteCount));
    const u16 glyphs = g_game_state.glyph_count, parts = g_game_state.parts_count;
    fill_history(30);
    run_with_journal(key(5, "PRIOR") + key(20, "ESCAPE"), [] { ui_run_line_backlog(); });
    EXPECT_EQ(g_compact_lines, 0);
    EXPECT_EQ(g_game_state.glyph_count, glyphs);
    EXPECT_EQ(g_game_state.parts_count, parts);
    EXPECT_EQ(g_game_state.name_shown, 1);
    EXPECT_EQ(g_anim_slots[1].shown, 1);
    const std::vector<u8> after(reinterpret_cast<const u8*>(g_sprites), reinterpret_cast<const u8*>(g_sprites + kSpriteCount));
    EXPECT_TRUE(before == after) << "every sprite as before";
    g_anim_slots[1].shown = 0;
}

// A quit confirmed while the backlog is open ends the game thread in its frame
// step; the lines laid out after it keep their normal spacing.
TEST_F(Backlog, AQuitInsideGivesTheLineSpacingBack) {
    fill_history(20);
    static bool returned;
    returned = false;
    run_with_journal("", [] {
        g_quit_requested = 1;
        ui_run_line_backlog();
        returned = true;
    });
    g_quit_requested = 0;
    EXPECT_FALSE(returned) << "the quit did not end the thread inside the backlog";
    EXPECT_EQ(g_compact_lines, 0);
}
